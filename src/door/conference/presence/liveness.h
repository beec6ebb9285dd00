// Which presence records belong to a door that is still there. Each door marks its node's byte of
// USERON.LIV and holds that byte's lock for its whole call; a present record whose byte is marked
// but held by nobody was left by a door that died (killed, crashed, or its machine gone). A record
// whose byte is not marked (a door that keeps no such lock) is never judged dead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/slot_file.h"

namespace parly::door::conference {

constexpr std::string_view kLivenessFileName = "USERON.LIV";

class Liveness {
 public:
  // `semaphoreDir` is held with its trailing backslash.
  explicit Liveness(std::string semaphoreDir) : path_(std::move(semaphoreDir) + "USERON.LIV") {}

  // At entry, before anything of the node's is touched: holds and marks the node's byte. False
  // when another door holds it: a caller is in the conference on that node already. A file that
  // cannot be made leaves the call unmarked (and true).
  bool Claim(int node);
  // At the end of the call the lock is let go. The mark is taken back only when the call's record
  // was freed: a record left present is then a dead door's, which the other doors free. Never
  // throws.
  void Release(int node, bool recordFreed) noexcept;
  enum class Verdict {
    kThere,    // its byte is held: a door is on that node
    kDead,     // marked and held by nobody: its door died
    kUnknown,  // neither (a door that keeps no such lock, or none), or the file cannot be read
  };
  // A lock never conflicts with its own holder, so this door's own node is there to it.
  Verdict Judge(int node);
  bool IsDead(int node) { return Judge(node) == Verdict::kDead; }

 private:
  platform::SlotFile* File();

  std::string path_;
  std::optional<platform::SlotFile> file_;
  int held_ = 0;  // the node whose byte this door holds, 0 for none
};

}  // namespace parly::door::conference
