// The caller's presence for the whole call. Claimed at entry (what an earlier call left for the
// node discarded, the liveness byte held, the record written present) and released exactly once,
// whatever ends the call: leaving, a zap, a hang-up, the time limit, inactivity, a signal, the
// sysop's keys or a failure. Releasing frees the record, tells the channel, removes the forced
// call's force file and logs the leaving.
#pragma once

#include "door/conference/liveness.h"
#include "door/conference/room.h"

namespace parly::door::conference {

class PresenceClaim {
 public:
  PresenceClaim(Room& room, Liveness& liveness) : room_(room), liveness_(liveness) {}
  ~PresenceClaim() { Release(); }
  PresenceClaim(const PresenceClaim&) = delete;
  PresenceClaim& operator=(const PresenceClaim&) = delete;

  void Claim();
  // Never throws: the call is ending, and what the shared directory refuses now is left undone.
  void Release() noexcept;

 private:
  Room& room_;
  Liveness& liveness_;
  bool claimed_ = false;
};

// Deletes what an earlier call left for `node`: its message and action files, also under their
// taken-over names. None of it was meant for the caller who enters now.
void DiscardLeftovers(Exchange& exchange, std::string_view node);

}  // namespace parly::door::conference
