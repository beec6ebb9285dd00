// Using a file that other nodes append to and read at the same time. Another door holds such a
// file only for one append or one read, so a refused open is retried for a bounded time instead
// of ending this door.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_file.h"

namespace parly::door::core {

// How long an append keeps trying while another door holds the file.
constexpr int kAppendRetryMilliseconds = 2000;
constexpr int kAppendRetryStepMilliseconds = 20;  // the longest pause between two tries

// Runs `attempt` until it no longer meets the file held by another process (failure 70), for at
// most the append retry time. Returns false when the file was still held then; every other
// failure is thrown.
template <typename Attempt>
bool RetryWhileHeld(platform::Clock& clock, Attempt&& attempt) {
  // The first retry is at once: most often the holder was a receiver taking its file over, and
  // the path already names a fresh file. Later retries wait longer, up to the step.
  int waited = 0;
  for (int pause = 0;; pause = std::min(std::max(1, pause * 2), kAppendRetryStepMilliseconds)) {
    try {
      attempt();
      return true;
    } catch (const platform::FileError& e) {
      if (e.code() != platform::DosError::kPermissionDenied) throw;
      if (waited >= kAppendRetryMilliseconds) return false;
    }
    if (pause > 0) clock.Sleep(std::chrono::milliseconds(pause));
    waited += std::max(pause, 1);
  }
}

// AppendLines, retried while the file is held by another process (failure 70). Returns false
// when it was still held after the retry time; every other failure is thrown.
bool AppendLinesRetrying(platform::Clock& clock, std::string_view dosPath,
                         const std::vector<std::string>& lines, platform::ShareMode share);

}  // namespace parly::door::core
