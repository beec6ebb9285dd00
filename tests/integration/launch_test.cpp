// The door started the way a Linux board of today starts it: parlyhost run --from with the drop
// file the board wrote, on a pseudo-terminal (the caller on standard input and output) or on a
// socket the board holds. However the call ends, the caller is logged out of the board.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door/conference/useron_ply.h"
#include "shared/useron_bbs.h"
#include "support/pty_program.h"
#include "support/temp_dir.h"

namespace parly::testing {
namespace {

using door::conference::PresenceFile;

const std::string kParlyhost = std::string(PARLY_BIN_DIR) + "/parlyhost";
// The distributed prompts the caller sees on the way in.
const char* const kPressEnter = "Press ENTER to continue: ";
const char* const kAlone = "Nobody else is in the conference right now.";

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    PtyProgram init({kParlyhost, "init", board_}, TerminalEnvironment({}));
    ASSERT_EQ(init.WaitForExit(), 0) << init.text();
    // The drop file as ENiGMA½ writes it: comm type 2 with handle -1, the handle on line 7.
    std::filesystem::copy_file(std::string(PARLY_FIXTURES_DIR) + "/drop-files/enigma/door32.sys",
                               drop_);
  }

  bool LoggedIn() const { return shared::ReadUseronRecord(board_ + "/RA/USERON.BBS", 1).inUse; }
  bool Present() const { return PresenceFile(board_ + "/SEMA/").Read(1).present(); }

  TempDir dir_;
  std::string board_ = dir_.Join("board");
  std::string drop_ = dir_.Join("door32.sys");
};

TEST_F(Launch, TheCallerIsLoggedOutAfterLeavingAHangUpOrATerminate) {
  struct Case {
    const char* name;
    std::function<void(PtyProgram&)> end;
  } cases[] = {
      {"leaving",
       [](PtyProgram& run) {
         run.Type("x\r");
         EXPECT_TRUE(run.WaitFor("Leave the conference (y/N)? ")) << run.transcript();
         run.Type("y");
       }},
      {"hang-up", [](PtyProgram& run) { run.Signal(SIGHUP); }},
      {"terminate", [](PtyProgram& run) { run.Signal(SIGTERM); }},
  };
  for (const Case& c : cases) {
    PtyProgram run({kParlyhost, "run", "--from", drop_, "--board", board_, "--name", "handle"},
                   TerminalEnvironment({"PARLY_CONSOLE=none"}));
    run.KeepTranscript();
    ASSERT_TRUE(run.WaitFor(kPressEnter)) << c.name << "\n" << run.transcript();
    run.Type("\r");
    ASSERT_TRUE(run.WaitFor(kAlone)) << c.name << "\n" << run.transcript();
    EXPECT_TRUE(LoggedIn()) << c.name;
    EXPECT_EQ(shared::ReadUseronRecord(board_ + "/RA/USERON.BBS", 1).name, "ann") << c.name;
    EXPECT_TRUE(Present()) << c.name;
    c.end(run);
    EXPECT_EQ(run.WaitForExit(), 0) << c.name << ": " << run.EndDescription();
    EXPECT_FALSE(LoggedIn()) << c.name;
    EXPECT_FALSE(Present()) << c.name;
  }
}

TEST_F(Launch, ADoorThatCannotStartTellsTheCallerAndTheHost) {
  std::filesystem::remove(board_ + "/KORVA/LANGUAGE.CFG");
  PtyProgram run({kParlyhost, "run", "--from", drop_, "--board", board_},
                 TerminalEnvironment({"PARLY_CONSOLE=none"}));
  // The pseudo-terminal carries the caller's line and the wrapper's standard error alike.
  const std::string told = "PARLY could not start: Cannot Find LANGUAGE.CFG In '" + board_ +
                           "/KORVA/'. Returning to the board.";
  EXPECT_TRUE(run.WaitFor(told)) << run.text();
  EXPECT_TRUE(run.WaitFor("parlyhost run: " + told)) << run.text();
  EXPECT_EQ(run.WaitForExit(), 1);
  EXPECT_FALSE(LoggedIn());
}

// What the socket's far end has received, read until `wanted` arrives (false after 20 seconds or
// at the end of the stream).
bool ReadUntil(int fd, const std::string& wanted, std::string& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen.find(wanted) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// parlyhost run with `args`, standard input and output on /dev/null; `line` (when not -1) becomes
// its descriptor 3.
pid_t StartWrapper(const std::vector<std::string>& args, std::vector<std::string> environment,
                   int line) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (line >= 0) ::dup2(line, 3);  // the copy is inherited, whatever the original's flags
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
  std::vector<char*> argv = {const_cast<char*>(kParlyhost.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  ::execve(kParlyhost.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

// A board that holds the caller's socket hands it to the wrapper as descriptor 3 and names it in
// PARLY_LINE, since its DOOR32.SYS says handle -1; a board that serves the call on a port of its
// own is connected to by the wrapper.
TEST_F(Launch, ADoorOnTheBoardsSocketTalksAndEndsWhenTheCallerGoes) {
  for (const bool byPort : {false, true}) {
    int caller = -1;
    pid_t child = -1;
    std::vector<std::string> args = {"run", "--from", drop_, "--board", board_};
    if (byPort) {
      const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t size = sizeof address;
      ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
      ASSERT_EQ(::listen(listener, 1), 0);
      ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
      args.push_back("--connect");
      args.push_back(std::to_string(ntohs(address.sin_port)));
      child = StartWrapper(args, TerminalEnvironment({"PARLY_CONSOLE=none"}), -1);
      caller = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      ::close(listener);
    } else {
      int pair[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      child = StartWrapper(args, TerminalEnvironment({"PARLY_CONSOLE=none", "PARLY_LINE=fd:3"}),
                           pair[1]);
      ::close(pair[1]);
      caller = pair[0];
    }
    ASSERT_GE(child, 0);
    ASSERT_GE(caller, 0);
    std::string seen;
    ASSERT_TRUE(ReadUntil(caller, kPressEnter, seen)) << byPort << "\n" << seen;
    Send(caller, "\r");
    ASSERT_TRUE(ReadUntil(caller, kAlone, seen)) << seen;
    EXPECT_TRUE(LoggedIn());
    EXPECT_EQ(shared::ReadUseronRecord(board_ + "/RA/USERON.BBS", 1).name, "Ann Archer");
    Send(caller, "hello\r");
    EXPECT_TRUE(ReadUntil(caller, "Nobody else in this channel heard you.", seen)) << seen;
    ::close(caller);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << byPort << " " << status;
    EXPECT_FALSE(LoggedIn()) << byPort;
    EXPECT_FALSE(Present()) << byPort;
  }
}

}  // namespace
}  // namespace parly::testing
