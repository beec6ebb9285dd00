// Appending to a file that other nodes append to and read at the same time. Another door holds
// such a file only for one append, so a refused open is retried for a bounded time instead of
// ending this door.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_file.h"

namespace parly::door::core {

// How long an append keeps trying while another door holds the file.
constexpr int kAppendRetryMilliseconds = 2000;
constexpr int kAppendRetryStepMilliseconds = 20;  // the longest pause between two tries

// AppendLines, retried while the file is held by another process (failure 70). Returns false
// when it was still held after the retry time; every other failure is thrown.
bool AppendLinesRetrying(platform::Clock& clock, std::string_view dosPath,
                         const std::vector<std::string>& lines, platform::ShareMode share);

}  // namespace parly::door::core
