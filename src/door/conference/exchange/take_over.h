// SPDX-License-Identifier: BSD-2-Clause
// Taking this node's own files over to read them: each is read whole (within a bounded backlog)
// and emptied or deleted under the lock the senders append under.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "door/conference/exchange/directory_view.h"
#include "door/conference/exchange/exchange_trace.h"
#include "platform/clock.h"

namespace parly::door::conference {

// What this node's files hold when they are read: at most a bounded backlog.
struct TakenLines {
  std::vector<std::string> lines;
  bool cut = false;  // more was waiting than one read takes; the rest was dropped
};

// A backlog beyond this is cut: a file left to grow for hours cannot hold the caller's keys up.
constexpr size_t kBacklogLines = 1000;
constexpr uint64_t kBacklogBytes = 256 * 1024;

class TakeOver {
 public:
  // An own file that had lines within `keptWhileBusy` is emptied rather than deleted once read.
  TakeOver(DirectoryView& view, platform::Clock& clock, std::chrono::milliseconds keptWhileBusy,
           const ExchangeTrace& trace);

  // Reads an own file whole (within the backlog) and empties or deletes it, under the lock the
  // senders append under; nullopt when there is nothing to read. Throws the file layer's error
  // when the file cannot be read (a sender that still holds it: 70).
  std::optional<TakenLines> Take(const std::string& fileName);
  // An own file was held by a sender since the poll began: the next poll should come soon.
  bool RetrySoon() const { return retrySoon_; }
  // A poll begins.
  void StartPoll() { retrySoon_ = false; }
  // Whether an own file is kept, emptied, for lines that keep coming: they come without a change
  // to the directory that a look would see.
  bool KeepsAFile() const { return !lastRead_.empty(); }
  // The own files (upper-cased) read with lines since the last call that no writer's poke had
  // announced, and when.
  struct Unannounced {
    std::string name;
    platform::MonotonicTime readAt;
  };
  std::vector<Unannounced> TakeUnannounced() { return std::exchange(unannounced_, {}); }

 private:
  DirectoryView& view_;
  platform::Clock& clock_;
  std::chrono::milliseconds keptWhileBusy_;
  const ExchangeTrace& trace_;
  // When each own file (upper-cased) last had lines: it is kept, emptied, while they come.
  std::map<std::string, platform::MonotonicTime> lastRead_;
  bool retrySoon_ = false;
  std::vector<Unannounced> unannounced_;
};

}  // namespace parly::door::conference
