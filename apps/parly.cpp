// parly: the door. One caller on one node; the drop file's path is the only argument. Every end of
// the door returns exit code 0 to the board.
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>

#include "door/conference/exchange_format.h"
#include "door/door.h"
#include "door/io/door_io.h"
#include "door/startup/drop_file.h"
#include "platform/clock.h"
#include "platform/console_terminal.h"
#include "platform/line_event_wait.h"
#include "platform/line_open.h"
#include "platform/line_signals.h"
#include "platform/text_display.h"

namespace {

using namespace parly;

platform::LineRequest LineRequestOf(const door::startup::CallerInfo& caller) {
  return {caller.port, caller.commType, caller.commHandle};
}

// Whether the caller talks over standard input and output: then the door's own terminal is the
// caller's, not a sysop console. Read ahead of start-up, which reads the drop file again.
bool CallerOnStdio(const std::string& argument) {
  if (argument.empty()) return false;
  std::string path = argument;
  for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  door::startup::DropFileResult drop = door::startup::ReadDropFile(path);
  if (!drop.caller) return false;
  return platform::PlanCallerLine(LineRequestOf(*drop.caller),
                                  platform::LineEnvironmentFromProcess())
             .source == platform::LinePlan::Source::kStdio;
}

int RunParly(const std::string& argument) {
  platform::InstallLineSignals();
  platform::SystemClock clock;
  platform::TextDisplay display;
  platform::SystemEventWait wait;
  wait.AddFd(platform::LineSignalWakeFd());

  std::unique_ptr<platform::TerminalConsole> console;
  try {
    console = platform::OpenDoorConsole(CallerOnStdio(argument));
  } catch (const platform::ConsoleError& e) {
    std::cerr << "parly: " << e.what() << "\n";
  }
  platform::ScriptedKeyboard noKeys;
  platform::Keyboard& keyboard = console ? console->keyboard() : noKeys;
  if (keyboard.PollFd() >= 0) wait.AddFd(keyboard.PollFd());

  door::startup::StartUpDeps deps{
      display,
      keyboard,
      clock,
      wait,
      [&wait](const door::startup::CallerInfo& caller) {
        std::unique_ptr<platform::CallerLine> line =
            platform::OpenCallerLine(LineRequestOf(caller));
        if (line && line->PollFd() >= 0) wait.AddFd(line->PollFd());
        return line;
      },
      console.get(),
      [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      [&wait](const std::string& linuxDir, const std::string& node) {
        wait.WatchDirectory(linuxDir, [node](std::string_view name) {
          return door::conference::ConcernsNode(name, node);
        });
      },
      [&console, &display] {
        if (console) console->Render(display);
      },
  };
  try {
    door::RunDoor(argument, deps);
  } catch (const door::io::DoorEnded&) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunParly(argc > 1 ? argv[1] : "");
  } catch (const std::exception& e) {
    // Every end returns 0 to the board; what went wrong is told to whoever started the door.
    std::cerr << "parly: " << e.what() << "\n";
  }
  return 0;
}
