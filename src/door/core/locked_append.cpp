#include "door/core/locked_append.h"

#include <algorithm>

namespace parly::door::core {

bool AppendLinesRetrying(platform::Clock& clock, std::string_view dosPath,
                         const std::vector<std::string>& lines, platform::ShareMode share) {
  // The first retry is at once: most often the holder was a receiver taking its file over, and
  // the path already names a fresh file. Later retries wait longer, up to the step.
  int waited = 0;
  for (int pause = 0;; pause = std::min(std::max(1, pause * 2), kAppendRetryStepMilliseconds)) {
    try {
      platform::AppendLines(dosPath, lines, share);
      return true;
    } catch (const platform::FileError& e) {
      if (e.code() != platform::DosError::kPermissionDenied) throw;
      if (waited >= kAppendRetryMilliseconds) return false;
    }
    if (pause > 0) clock.Sleep(std::chrono::milliseconds(pause));
    waited += std::max(pause, 1);
  }
}

}  // namespace parly::door::core
