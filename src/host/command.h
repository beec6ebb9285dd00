// parlyhost's command line: the subcommands and their options, one table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace parly::host {

// Runs one subcommand (args without the program name). Returns the exit status: 0 done,
// 1 refused or failed (check: the door would not start), 2 a usage error.
int RunHostCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Where init takes the distributed files from: PARLY_SHARE, else share/parly beside the
// program's bin directory, else the build tree's or the install prefix's share directory.
std::string FindShareDirectory();

}  // namespace parly::host
