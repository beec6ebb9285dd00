// SPDX-License-Identifier: BSD-2-Clause
#include "door/conference/exchange/exchange.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ascii_case.h"

namespace parly::door::conference {

Exchange::Exchange(std::string semaphoreDir, std::string node, platform::Clock& clock,
                   ExchangeSettings settings)
    : trace(settings.trace, clock, node),
      view(std::move(semaphoreDir), std::move(node)),
      wakeups(view, settings, trace, clock),
      takeOver(view, clock, settings.keptWhileBusy, trace),
      sender(view, wakeups, clock, trace),
      history(view, clock),
      clock_(clock),
      settings_(settings) {}

std::chrono::milliseconds Exchange::ListingLife(platform::MonotonicTime now) const {
  // A door nobody can poke looks for itself as often as the looker does while lines come that
  // nobody announces.
  if (!wakeups.Pokeable()) return settings_.listingLife;
  if (!wakeups.IsLooker()) return settings_.servedListingLife;
  if (wakeups.UnannouncedLately(now)) return settings_.listingLife;
  return std::max(settings_.listingLife, settings_.quietListingLife);
}

std::chrono::milliseconds Exchange::NextLookIn() const {
  if (!listedAt_ || !polledAt_) return std::chrono::milliseconds(0);
  const platform::MonotonicTime now = clock_.Monotonic();
  const auto left = [now](platform::MonotonicTime since, std::chrono::milliseconds life) {
    return std::max(life - std::chrono::duration_cast<std::chrono::milliseconds>(now - since),
                    std::chrono::milliseconds(0));
  };
  std::chrono::milliseconds next = left(*listedAt_, ListingLife(now));
  // A file kept emptied while lines come takes the next lines without a change to the directory
  // that the looker would see; and a door that cannot watch the looker tries for the role now
  // and then. Both are polls as often as the looker looks.
  if (takeOver.KeepsAFile() || wakeups.LookerUnwatched())
    next = std::min(next, left(*polledAt_, settings_.listingLife));
  for (const auto& [name, readAt] : unannounced_)
    next = std::min(next, left(readAt, settings_.announcementGrace));
  return next;
}

void Exchange::WeighUnannounced(const std::vector<std::string>& announced,
                                platform::MonotonicTime now) {
  std::vector<TakeOver::Unannounced> read = takeOver.TakeUnannounced();
  // Without pokes nothing is announced, and the door looks for itself as often as it can.
  if (!wakeups.Pokeable()) return;
  for (TakeOver::Unannounced& r : read) unannounced_.try_emplace(std::move(r.name), r.readAt);
  // A writer that pokes may have been read between its lines and its poke.
  for (const std::string& name : announced) unannounced_.erase(platform::AsciiUpper(name));
  for (auto at = unannounced_.begin(); at != unannounced_.end();) {
    if (now - at->second < settings_.announcementGrace) {
      ++at;
      continue;
    }
    trace(TraceEvent::kUnannounced, at->first);
    wakeups.NoteUnannounced(now);
    at = unannounced_.erase(at);
  }
}

void Exchange::PollSkipped() {
  // The looker goes on looking for the machine's doors: handing the role on at every line typed
  // would cost each taker a listing of its own. What its look finds of its own is read later.
  if (wakeups.IsLooker()) {
    LookForOwnFiles();
  } else {
    wakeups.StandBy();
  }
}

void Exchange::LookForOwnFiles() {
  takeOver.StartPoll();
  const MachineWakeups::Pokes pokes = wakeups.TakePokes();
  const std::vector<std::string>& poked = pokes.names;
  view.MarkPoked(poked);
  view.MarkAnnounced(pokes.announced);
  const platform::MonotonicTime now = clock_.Monotonic();
  polledAt_ = now;
  WeighUnannounced(pokes.announced, now);
  wakeups.TryToLook(now);
  if (listedAt_ && now - *listedAt_ < ListingLife(now)) {
    // The last look still holds; what other doors woke this one for is there since.
    view.Note(poked);
    return;
  }
  listedAt_ = now;
  if (wakeups.IsLooker()) wakeups.ServeWatchers();
  const std::optional<std::vector<std::string>> listed = view.Relist(poked, clock_.EpochSeconds());
  // The directory changed: the looker tells the other doors of this machine.
  if (listed && wakeups.IsLooker()) wakeups.PokeDoorsOf(*listed);
}

}  // namespace parly::door::conference
