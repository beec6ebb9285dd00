// SPDX-License-Identifier: BSD-2-Clause
// Sending: appending lines to other nodes' files, to one or many at a time, and waking their
// doors. Nothing here is shown to the caller; what could not be delivered comes back to the
// caller's side to tell.
#pragma once

#include <string>
#include <vector>

#include "door/conference/exchange/directory_view.h"
#include "door/conference/exchange/exchange_trace.h"
#include "door/conference/exchange/machine_wakeups.h"
#include "platform/clock.h"

namespace parly::door::conference {

// Lines for one node's file.
struct Delivery {
  int node = 0;
  std::string recipient;  // the caller there, as the caller who sends is told
  std::string fileName;
  std::vector<std::string> lines;
};

// A delivery that did not reach its file, and why.
struct Undelivered {
  std::string recipient;
  std::string fileName;
  bool held = false;   // another door held the file all the time there was
  int osError = 0;     // otherwise what the file system said (ENOSPC, EROFS, ...)
  std::string reason;  // the failure as the file layer put it
  int node = 0;
};

struct BroadcastResult {
  int delivered = 0;
  std::vector<Undelivered> undelivered;  // in the order of the deliveries
};

class Sender {
 public:
  Sender(const DirectoryView& view, MachineWakeups& wakeups, platform::Clock& clock,
         const ExchangeTrace& trace);

  // Every delivery, each appended under the exclusive lock. Each file is tried once in order;
  // the files another door held are tried again in rounds until all are in or the retry time is
  // over, so k held files cost the sender that time once, not k times. A file the file system
  // refuses (full, read-only, gone) is told back and the others go on. Each file that got its
  // lines has its node's door woken. The doors that a poke reached last time are written to
  // first: the others find their files at their next look anyway.
  BroadcastResult Broadcast(const std::vector<Delivery>& deliveries);

 private:
  const DirectoryView& view_;
  MachineWakeups& wakeups_;
  platform::Clock& clock_;
  const ExchangeTrace& trace_;
};

}  // namespace parly::door::conference
