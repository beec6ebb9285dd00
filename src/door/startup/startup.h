// Start-up: from the drop-file path to a caller inside the conference, every step in its order and
// at its stage, with the one error handler in force from the seventh step on.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/conference/conference.h"
#include "door/io/door_io.h"
#include "door/startup/session.h"

namespace parly::door::startup {

struct StartUpDeps {
  platform::TextDisplay& display;
  platform::Keyboard& keyboard;
  platform::Clock& clock;
  platform::EventWait& wait;
  // Opens the caller's line from what the drop file says (asked only when the port is not 0).
  std::function<std::unique_ptr<platform::CallerLine>(const CallerInfo&)> openLine;
  platform::TerminalConsole* console = nullptr;
  // An environment variable's value; nullopt when unset.
  std::function<std::optional<std::string>(const char*)> environment;
  // Told the semaphore directory (as a Linux path) once PARLY.CFG names it, and the node, so that
  // the waits wake when another node writes this node's files there.
  std::function<void(const std::string& linuxDir, const std::string& node)> watchSemaphoreDir;
  // Shows the local display before the terminal I/O is up (its first messages).
  std::function<void()> showLocal;
};

// The running door after start-up: the session, the terminal I/O and the conference.
struct Door {
  Session session;
  std::unique_ptr<io::DoorIO> io;
  std::unique_ptr<conference::Conference> conference;
};

// Every step up to and including the entry into the conference. An end of the door on the way
// throws io::DoorEnded.
std::unique_ptr<Door> StartUp(std::string_view argument, StartUpDeps& deps);

// StartUp, then the conference main loop; ends only by io::DoorEnded.
[[noreturn]] void RunDoor(std::string_view argument, StartUpDeps& deps);

}  // namespace parly::door::startup
