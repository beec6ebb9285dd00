// A program started and let go: the door never waits for it, and nothing it does reaches the
// call. For the sysop's own notifications (a desktop or phone message when a caller pages).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parly::platform {

// The words of a command setting: split at blanks and tabs, without a shell, so no quoting,
// globbing or expansion; the first word is the program (looked up in PATH).
std::vector<std::string> CommandWords(std::string_view setting);

// Starts argv[0] with `argv` and this program's environment plus `environment` ("NAME=value",
// replacing a variable of the same name). It runs in a session of its own with /dev/null for its
// input and output and none of this program's other descriptors (no lock this program holds
// stays held by it), and is never waited for: the child between forks ends at once and the
// program itself is reaped by init. False when it could not be forked; whether the program then
// runs is not known.
bool StartDetached(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment);

}  // namespace parly::platform
