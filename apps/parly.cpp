// SPDX-License-Identifier: BSD-2-Clause
// parly: the door. One caller on one node; the drop file's path is the only argument. Every end of
// the door returns exit code 0 to the board. --help and --version are answered before anything
// else, the drop file included, is looked at.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <string>
#include <string_view>

#include "about/help.h"
#include "about/version.h"
#include "cluster/cluster_pokes.h"
#include "door/door.h"
#include "door/io/door_io.h"
#include "drop/drop_file.h"
#include "platform/clock.h"
#include "platform/console_speaker.h"
#include "platform/console_terminal.h"
#include "platform/keyboard.h"
#include "platform/line_event_wait.h"
#include "platform/line_open.h"
#include "platform/parse_decimal.h"
#include "platform/process_environment.h"
#include "platform/process_signals.h"
#include "platform/system_log.h"
#include "platform/text_display.h"
#include "platform/trace_file.h"
#include "spy/spy_server.h"

namespace {

using namespace parly;

// The settings the door takes from its environment, read once before anything starts.
struct DoorEnvironment {
  platform::LineEnvironment line = platform::LineEnvironmentFromProcess();
  platform::ConsoleEnvironment console = platform::ConsoleEnvironmentFromProcess();
  std::chrono::milliseconds pollInterval =
      platform::PollIntervalSetting(platform::EnvironmentValue("PARLY_POLL_MS"));
  std::string parlyNode = platform::EnvironmentValue("PARLY_NODE").value_or("");
  std::optional<std::string> traceFile = platform::EnvironmentValue("PARLY_TRACE");
  cluster::ClusterSettings cluster =
      cluster::ClusterSettingsOf(platform::EnvironmentValue("PARLY_CLUSTER_PORT"),
                                 platform::EnvironmentValue("PARLY_CLUSTER_ADDRESS"));
};

// PARLY_STATUS_FD: a descriptor the launcher keeps open, on which the door writes the one line it
// told the caller when it could not start. Without one the line goes to standard error.
door::core::StartReport StartReportOf(const std::optional<std::string>& setting) {
  const std::optional<int> fd =
      setting ? platform::ParseDecimal<int>(*setting) : std::optional<int>();
  if (!fd || ::fcntl(*fd, F_GETFD) < 0) return {};
  // Not for the sysop's shell.
  ::fcntl(*fd, F_SETFD, FD_CLOEXEC);
  return [fd = *fd](const std::string& told) {
    const std::string line = told + "\n";
    size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  };
}

platform::LineRequest LineRequestOf(const drop::CallerInfo& caller) {
  return {caller.port, caller.commType, caller.commHandle};
}

// Whether the caller talks over standard input and output (a handle naming the door's own
// terminal included): then the door's own terminal is the caller's, not a sysop console. Read ahead
// of start-up, which reads the drop file again.
bool CallerOnStdio(const std::string& argument, const DoorEnvironment& environment) {
  if (argument.empty()) return false;
  drop::DropFileResult drop = drop::ReadDropFile(argument, environment.parlyNode);
  if (!drop.caller) return false;
  return platform::ChooseCallerLine(LineRequestOf(*drop.caller), environment.line).source ==
         platform::LinePlan::Source::kStdio;
}

int RunParly(const std::string& argument) {
  platform::InstallSignals(platform::EndSignals::kEndCall);
  const DoorEnvironment environment;
  const platform::TraceFile trace = platform::TraceFile::Open(environment.traceFile, std::cerr);
  platform::SystemClock clock;
  platform::TextDisplay display;
  platform::SystemEventWait wait;

  std::unique_ptr<platform::TerminalConsole> console;
  try {
    console = platform::OpenDoorConsole(CallerOnStdio(argument, environment), environment.console);
  } catch (const platform::ConsoleError& e) {
    std::cerr << "parly: " << e.what() << "\n";
  }
  platform::NullKeyboard noKeys;
  platform::Keyboard& consoleKeys = console ? console->keyboard() : noKeys;
  if (consoleKeys.PollFd() >= 0) wait.AddFd(consoleKeys.PollFd());
  // The sysop may also attach from any terminal of the machine: the spies' keys are local keys,
  // and the page tune rings on them too.
  spy::SpyServer spies(display, ::geteuid());
  wait.AddFd(spies.PollFd());
  platform::KeyboardPair keyboard(consoleKeys, spies.keyboard());
  platform::ConsoleSpeaker consoleSpeaker(console ? console->fd() : -1);
  spy::SpeakerWithSpies speaker(consoleSpeaker, spies);

  door::startup::StartUpDeps deps{
      display,
      keyboard,
      clock,
      wait,
      [&wait, &environment](const drop::CallerInfo& caller) {
        std::unique_ptr<platform::CallerLine> line =
            platform::OpenCallerLine(LineRequestOf(caller), environment.line);
        if (line && line->PollFd() >= 0) wait.AddFd(line->PollFd());
        return line;
      },
      console.get(),
      platform::EnvironmentValue,
      [&console, &display] {
        if (console) console->Render(display);
      },
      StartReportOf(platform::EnvironmentValue("PARLY_STATUS_FD")),
      &speaker,
      &spies,
      [](const std::string& socket) {
        return std::make_shared<platform::SystemLog>(socket, "parly");
      },
  };
  try {
    door::RunDoor(argument, deps,
                  door::conference::RunningDoorExchange(environment.pollInterval, &trace,
                                                        environment.cluster));
  } catch (const door::io::DoorEnded&) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::cout << about::Help("parly");
    return 0;
  }
  if (first == "--version") {
    std::cout << about::VersionText("parly");
    return 0;
  }
  try {
    return RunParly(std::string(first));
  } catch (const std::exception& e) {
    // Every end returns 0 to the board; what went wrong is told to whoever started the door.
    std::cerr << "parly: " << e.what() << "\n";
  }
  return 0;
}
