// SPDX-License-Identifier: BSD-2-Clause
// How an exchange learns that files of its node changed, and how long its looks hold.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "cluster/cluster_pokes.h"

namespace parly::platform {
class TraceFile;
}

namespace parly::door::conference {

struct ExchangeSettings {
  // Listen on the node's wake-up endpoint and poke the doors of the files this one writes. One
  // door of the machine, the looker, then looks at the directory for all of them and pokes each
  // door whose files it finds when the directory changed; the others are served by pokes.
  bool wakeups = false;
  // How long one look at the directory is trusted by the looker while a writer that pokes nobody
  // (the host board, older doors) was seen lately, and by a door that cannot be poked: such a
  // writer's lines are found at the next look after this. A door that is not the looker tries
  // to take the role this often.
  std::chrono::milliseconds listingLife{0};
  // How long a door served by the looker trusts its own last look: a poke lost to a full queue
  // costs at most this, never a line.
  std::chrono::milliseconds servedListingLife{0};
  // How long the looker trusts its look while no writer that pokes nobody was seen for
  // `unannouncedMemory`: every writer then pokes, and the look is only there for the first line
  // of one that does not. 0: always the listing life.
  std::chrono::milliseconds quietListingLife{0};
  std::chrono::milliseconds unannouncedMemory{std::chrono::minutes(10)};
  // Lines found in an own file that no poke announced within this are a writer's that pokes
  // nobody: a writer that pokes sends its poke at once after its lines.
  std::chrono::milliseconds announcementGrace{200};
  // An own file that had lines this recently is emptied rather than deleted once read.
  std::chrono::milliseconds keptWhileBusy{1000};
  // Where the exchange's events are traced; nullptr: nowhere.
  const platform::TraceFile* trace = nullptr;
  // Pokes to and from the doors of other machines; nullopt: none.
  std::optional<cluster::ClusterSettings> cluster{};
};

// A door served by the looker looks at the directory itself once in this many poll intervals.
constexpr int kServedLooksApart = 20;

// The looker looks at least this often: the first line of a writer that pokes nobody is found
// within it.
constexpr std::chrono::milliseconds kQuietListingLife{1000};

// How a running door's exchange is set: doors wake each other for their own files, across
// machines too; what nobody pokes for is found at the looker's next look, a second on, or one
// poll interval on while such a writer was seen lately. The other doors look for themselves only
// seldom, in case a poke was lost.
inline ExchangeSettings RunningDoorExchange(std::chrono::milliseconds pollInterval,
                                            const platform::TraceFile* trace,
                                            cluster::ClusterSettings cluster = {}) {
  return {.wakeups = true,
          .listingLife = pollInterval,
          .servedListingLife = pollInterval * kServedLooksApart,
          .quietListingLife = std::max(pollInterval, kQuietListingLife),
          .trace = trace,
          .cluster = std::move(cluster)};
}

}  // namespace parly::door::conference
