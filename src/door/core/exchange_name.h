// Names as they travel between nodes in the exchange files, and the force file's name, which
// start-up and the conference both use.
#pragma once

#include <string>
#include <string_view>

namespace parly::door::core {

// A name as it may go into an exchange file: control characters (a CR or LF would split a
// message) are left out.
std::string ExchangeName(std::string_view name);

// "FORCE." + node: the file whose presence makes every call on that node a forced one.
std::string ForceFileName(std::string_view node);

}  // namespace parly::door::core
