#include "door/core/locked_append.h"

namespace parly::door::core {

bool AppendLinesRetrying(platform::Clock& clock, std::string_view dosPath,
                         const std::vector<std::string>& lines, platform::ShareMode share) {
  return RetryWhileHeld(clock, [&] { platform::AppendLines(dosPath, lines, share); });
}

}  // namespace parly::door::core
