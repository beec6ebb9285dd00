// SPDX-License-Identifier: BSD-2-Clause
// The host board as a writer that pokes nobody: it appends user pages to each door's NODE<n>.RA
// in the semaphore directory and leaves the doors to find them on their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "delivery_ledger.h"
#include "door_terminals.h"

namespace parly::bench {

struct BoardPageCost {
  bool measured = false;
  int64_t pages = 0;  // written, the first included
  // The first page to a board that has seen no such writer yet; below 0 when it never showed.
  double firstMs = -1;
  // The rest of the first round: pages that came while the doors were still learning of the
  // writer (the first page's door tells its looker once the grace for a late poke is over).
  DeliverySummary::Spread firstRound;
  DeliverySummary::Spread later;       // every page of the later rounds that showed
  DeliverySummary::Spread laterCross;  // of those, the ones written through another mount
  int64_t lost = 0;                    // never showed within the bound
};

// Where the page of `round` to door `door` is written: the semaphore directory as some mount
// shows it (ending in "/"), and whether that is another machine's mount than the door's.
struct PageTarget {
  std::string semaphores;
  bool crossMount = false;
};
using PageTargets = std::function<PageTarget(int door, int round)>;

// `rounds` rounds, one page to each door (door i is node i + 1) a round, spread over the round;
// the first of them goes alone to door 0 at the start. Each page's message names its door and
// round, and is timed from its append to its text on that door's terminal. The doors are idle
// and in the conference; what goes wrong goes to `faults`.
BoardPageCost MeasureBoardPages(const std::vector<testing::PtyProgram*>& doors,
                                const PageTargets& targets, int rounds,
                                std::vector<std::string>& faults);

}  // namespace parly::bench
