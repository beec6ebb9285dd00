#include "door/startup/locked_append.h"

namespace parly::door::startup {

bool AppendLinesRetrying(platform::Clock& clock, std::string_view dosPath,
                         const std::vector<std::string>& lines, platform::ShareMode share) {
  for (int waited = 0;; waited += kAppendRetryStepMilliseconds) {
    try {
      platform::AppendLines(dosPath, lines, share);
      return true;
    } catch (const platform::FileError& e) {
      if (e.code() != platform::DosError::kPermissionDenied) throw;
      if (waited >= kAppendRetryMilliseconds) return false;
    }
    clock.Sleep(std::chrono::milliseconds(kAppendRetryStepMilliseconds));
  }
}

}  // namespace parly::door::startup
