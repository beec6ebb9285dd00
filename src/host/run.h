// parlyhost run: log a caller in, start the door on this terminal with the board's environment,
// and log the caller out when the door ends.
#pragma once

#include <string>

#include "host/board.h"

namespace parly::host {

// The environment variables a board's door needs: RA, KORVA and PARLY.
struct BoardEnvironmentEntry {
  std::string name;
  std::string value;
};
std::vector<BoardEnvironmentEntry> BoardEnvironment(const Board& board);

// Returns the door's exit status (128 + signal when a signal ended it). The caller is logged out
// however the door ended.
int RunDoor(const LoginRequest& request, const std::string& doorProgram);

}  // namespace parly::host
