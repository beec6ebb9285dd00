#include "platform/line_event_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/process_signals.h"
#include "platform/unique_fd.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace parly::platform {
namespace {

using parly::testing::TempDir;
using std::chrono::milliseconds;

// Long enough that a wait ending by its timeout instead of the event is a plain failure.
constexpr milliseconds kForever{30000};

struct DirectoryChange {
  const char* name;
  std::function<void(const TempDir&)> change;
};

const DirectoryChange kChanges[] = {
    {"NewFile", [](const TempDir& d) { d.WriteFile("TEXT.3", "hello"); }},
    {"RenamedIn",
     [](const TempDir& d) {
       d.WriteFile("sub/x.tmp", "x");
       std::rename(d.Join("sub/x.tmp").c_str(), d.Join("NODE3.RA").c_str());
     }},
    {"AppendedTo",
     [](const TempDir& d) {
       int fd = ::open(d.Join("LOG").c_str(), O_WRONLY | O_APPEND);
       ASSERT_EQ(::write(fd, "more", 4), 4);
       ::close(fd);
     }},
    {"Removed", [](const TempDir& d) { std::remove(d.Join("LOG").c_str()); }},
};

class DirectoryWake : public ::testing::TestWithParam<DirectoryChange> {};

TEST_P(DirectoryWake, AChangeWakesTheWaitOnceThenItSleepsAgain) {
  TempDir dir;
  ::mkdir(dir.Join("sub").c_str(), 0755);
  dir.WriteFile("LOG", "start");
  SystemEventWait wait;
  wait.WatchDirectory(dir.path());
  ASSERT_FALSE(wait.directoryPolled());  // the test directory is on a local file system
  EXPECT_EQ(wait.WaitForEvent(milliseconds(0)), WakeReason::kTimeout);
  GetParam().change(dir);
  EXPECT_EQ(wait.WaitForEvent(kForever), WakeReason::kDirectory);
  EXPECT_EQ(wait.WaitForEvent(milliseconds(0)), WakeReason::kTimeout);
}

INSTANTIATE_TEST_SUITE_P(SystemEventWait, DirectoryWake, ::testing::ValuesIn(kChanges),
                         parly::testing::CaseName());

TEST(SystemEventWait, AFileCreatedDuringTheWaitEndsIt) {
  TempDir dir;
  SystemEventWait wait;
  wait.WatchDirectory(dir.path());
  std::atomic<bool> written = false;
  std::thread writer([&] {
    std::this_thread::sleep_for(milliseconds(50));
    dir.WriteFile("MSG.2", "hi");
    written = true;
  });
  WakeReason reason = wait.WaitForEvent(kForever);
  writer.join();
  EXPECT_EQ(reason, WakeReason::kDirectory);
  EXPECT_TRUE(written);
}

TEST(SystemEventWait, OnlyFinishedFilesItWantsEndTheWait) {
  TempDir dir;
  dir.WriteFile("TEXT.3", "read a moment ago");
  SystemEventWait wait;
  wait.WatchDirectory(dir.path(), [](std::string_view name) { return name == "TEXT.3"; });
  dir.WriteFile("TEXT.4", "for another node");
  std::remove(dir.Join("TEXT.3").c_str());  // a file going away needs nothing
  EXPECT_EQ(wait.WaitForEvent(milliseconds(50)), WakeReason::kTimeout);
  std::thread writer([&] {
    dir.WriteFile("ACTION.4", "for another node");
    dir.WriteFile("TEXT.3", "for this one");
  });
  EXPECT_EQ(wait.WaitForEvent(kForever), WakeReason::kDirectory);
  writer.join();
}

TEST(SystemEventWait, NothingHappeningEndsByTheTimeout) {
  TempDir dir;
  std::optional<Pipe> pipe = MakePipe(0);
  ASSERT_TRUE(pipe);
  SystemEventWait wait;
  wait.WatchDirectory(dir.path());
  wait.AddFd(pipe->read.get());
  EXPECT_EQ(wait.WaitForEvent(milliseconds(30)), WakeReason::kTimeout);
}

TEST(SystemEventWait, InputWakesAndAHungUpDescriptorWakesOnlyOnce) {
  std::optional<Pipe> pipe = MakePipe(0);
  ASSERT_TRUE(pipe);
  SystemEventWait wait;
  wait.AddFd(pipe->read.get());
  ASSERT_EQ(::write(pipe->write.get(), "k", 1), 1);
  EXPECT_EQ(wait.WaitForEvent(kForever), WakeReason::kInput);
  EXPECT_EQ(wait.WaitForEvent(kForever), WakeReason::kInput);  // still unread
  char c;
  ASSERT_EQ(::read(pipe->read.get(), &c, 1), 1);
  pipe->write.Reset();
  EXPECT_EQ(wait.WaitForEvent(kForever), WakeReason::kInput);
  EXPECT_EQ(wait.WaitForEvent(milliseconds(0)), WakeReason::kTimeout);
}

TEST(SystemEventWait, AnUnwatchableDirectoryIsPolledAtTheInterval) {
  EXPECT_EQ(SystemEventWait().pollInterval(), kDefaultPollInterval);
  SystemEventWait wait(PollIntervalSetting("20"));
  wait.WatchDirectory("/nonexistent/semaphores");
  EXPECT_TRUE(wait.directoryPolled());
  EXPECT_EQ(wait.pollInterval(), milliseconds(20));
  EXPECT_EQ(wait.WaitForEvent(kForever), WakeReason::kTimeout);  // ends at the interval
}

TEST(SystemEventWait, NetworkFileSystemsAreKnownByTheirType) {
  for (int64_t type : {0x6969L, 0x517BL, 0xFF534D42L, 0xFE534D42L, 0x65735546L}) {
    EXPECT_TRUE(IsNetworkFileSystem(type)) << std::hex << type;
  }
  EXPECT_TRUE(IsNetworkFileSystem(static_cast<int32_t>(0xFF534D42)));  // a signed f_type
  for (int64_t type : {0xEF53L /* ext4 */, 0x58465342L /* xfs */, 0x01021994L /* tmpfs */}) {
    EXPECT_FALSE(IsNetworkFileSystem(type)) << std::hex << type;
  }
}

TEST(SystemEventWait, PollIntervalSettingTakesWholeMillisecondsInRange) {
  const std::pair<std::optional<std::string>, int> kSettings[] = {
      {std::nullopt, 100}, {"", 100},      {"250", 250},  {"1", 1},    {"60000", 60000},
      {"0", 100},          {"60001", 100}, {"12ms", 100}, {"-5", 100}, {"99999999999999", 100},
  };
  for (const auto& [text, ms] : kSettings) {
    EXPECT_EQ(PollIntervalSetting(text), milliseconds(ms)) << text.value_or("(unset)");
  }
}

// Signals are process-wide, so these run in a child process of their own.
TEST(LineSignalsDeathTest, HangupAndTerminateAreNotedAndWakeAWait) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A later call changes what SIGHUP and SIGTERM do; the same call again changes nothing.
        InstallSignals(EndSignals::kEndProgram);
        InstallSignals(EndSignals::kEndCall);
        InstallSignals(EndSignals::kEndCall);
        if (HangupSignalled() || TerminateRequested()) std::_Exit(10);
        SystemEventWait wait;
        std::thread sender([] {
          std::this_thread::sleep_for(milliseconds(50));
          ::kill(::getpid(), SIGHUP);
        });
        WakeReason reason = wait.WaitForEvent(kForever);
        sender.join();
        if (reason != WakeReason::kSignal || !HangupSignalled()) std::_Exit(11);
        if (TerminateRequested()) std::_Exit(12);
        ::raise(SIGTERM);
        if (!TerminateRequested()) std::_Exit(13);
        // A signal that came before the wait still ends it, once.
        if (wait.WaitForEvent(kForever) != WakeReason::kSignal) std::_Exit(14);
        if (wait.WaitForEvent(milliseconds(0)) != WakeReason::kTimeout) std::_Exit(15);
        ::raise(SIGPIPE);  // ignored
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace parly::platform
