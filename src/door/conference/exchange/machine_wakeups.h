// SPDX-License-Identifier: BSD-2-Clause
// The machine's wake-ups: the endpoint on which other doors of this machine poke this one for its
// files, the pokes this door sends, and the looker's name, held by one door of the machine, which
// looks at the directory for all of them and pokes each door whose files it finds. The looker
// also takes the pokes of other machines' doors, on a thread of its own, and passes them on; a
// poke for a door that is on no endpoint of this machine goes to the other machines.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cluster/cluster_pokes.h"
#include "door/conference/exchange/directory_view.h"
#include "door/conference/exchange/exchange_settings.h"
#include "door/conference/exchange/exchange_trace.h"
#include "platform/clock.h"
#include "platform/wake_endpoint.h"

namespace parly::door::conference {

// How this door moves through the looker name's states (HoldState, with its table, in
// platform/wake_endpoint.h), at each look at its own files (TryToLook):
//
//   state       at a look                                  it ends when
//   kHeld       nothing: the role is kept                   StopLooking, or the door ends
//   kWatching   a try, which costs one look at the watch    the holder goes: the wake set wakes
//   kUnwatched  a try, at most once a listing life since    a try takes the role or a watch
//               the last (triedAt)
//
// A new watch joins the wake set, so a holder that goes wakes this door at once. StopLooking and
// StandBy drop a watch whose holder went: until this door tries again, it wakes nobody. triedAt is
// cleared when the role is given up, so the next look tries at once. While the role is held, the
// door listens for the other machines' pokes too.
class MachineWakeups {
 public:
  // Without `settings.wakeups`, or a directory that cannot be looked at, nothing here wakes or is
  // woken: every look at the directory is this door's own.
  MachineWakeups(const DirectoryView& view, const ExchangeSettings& settings,
                 const ExchangeTrace& trace, platform::Clock& clock);
  // A looker that ends gives the role up.
  ~MachineWakeups();
  MachineWakeups(const MachineWakeups&) = delete;
  MachineWakeups& operator=(const MachineWakeups&) = delete;

  // What a door is told when something keeps pokes from crossing machines; said once.
  void OnProblem(std::function<void(const std::string&)> say) { say_ = std::move(say); }

  // Wakes the door of `node` for its file `fileName`, on this machine or another.
  void Poke(int node, std::string_view fileName);
  // Whether the last poke to the door of `node` reached nobody: it keeps no endpoint, or is on
  // another machine that pokes do not reach.
  bool Unwoken(int node) const { return unwoken_.contains(node); }
  // Readable when another door woke this one, or when the looker this door waits on let go;
  // -1 without wake-ups.
  int WakeFd() const { return wakeSet_ ? wakeSet_->fd() : -1; }
  // Whether this door looks at the directory for the machine's doors.
  bool IsLooker() const { return looker_ && looker_->state() == platform::HoldState::kHeld; }
  // Whether other doors can poke this one.
  bool Pokeable() const { return endpoint_.has_value(); }
  // Whether this door has a looker to try for but neither holds nor watches it: it tries now and
  // then.
  bool LookerUnwatched() const {
    return looker_ && looker_->state() == platform::HoldState::kUnwatched;
  }

  // The names poked since the last call, kept ones first; `announced` are those a writer poked
  // for (the rest the looker found by looking).
  struct Pokes {
    std::vector<std::string> names;
    std::vector<std::string> announced;
  };
  Pokes TakePokes();
  // Takes the looker's role when it is free (see the table above).
  void TryToLook(platform::MonotonicTime now);
  // The looker, once a look: takes the doors that came to wait on it off its queue, so that doors
  // that went away never fill it.
  void ServeWatchers();
  // The looker found these names listed: every other door of this machine whose files are there
  // is told that a look found them.
  void PokeDoorsOf(const std::vector<std::string>& listed);
  // This door found lines that no poke announced: the looker is told, and looks often for a while.
  void NoteUnannounced(platform::MonotonicTime now);
  // Whether this door, or for the looker any door of the machine, found such lines lately.
  bool UnannouncedLately(platform::MonotonicTime now) const {
    return unannouncedAt_ && now - *unannouncedAt_ < unannouncedMemory_;
  }
  // Between polls: what came on the endpoint is kept and a watch on a looker that went is
  // dropped, so that the wake set is quiet until something new comes.
  void StandBy();
  // Gives the looker's role up while this door cannot look: a door that waits on the looker takes
  // it at once. This one tries again at its next look.
  void StopLooking();

 private:
  // Takes what came on the endpoint off it, for the next look.
  void KeepPokes();
  // How the looker passes on what other machines poke it for.
  cluster::PokeRelay::Deliver Relay() const;
  // Wakes `node`'s door on this machine; false when nobody listens for it here.
  bool PokeHere(int node, std::string_view pokeText, std::string_view name);
  // Follows the last call on the looker's name: traces it, listens for the other machines while
  // the role is held, and tells a new looker what this door found.
  void RoleChanged(platform::HoldState before, uint64_t watchesBefore, platform::MonotonicTime now);
  void Say(const std::string& problem);
  // Tells the looker that this door found lines no poke announced.
  void TellLooker();

  const DirectoryView& view_;
  const ExchangeTrace& trace_;
  platform::Clock& clock_;
  std::chrono::milliseconds listingLife_;
  std::chrono::milliseconds unannouncedMemory_;
  std::optional<platform::DirectoryIdentity> identity_;
  std::optional<platform::WakeEndpoint> endpoint_;
  // The endpoint and the watch on the looker, as one descriptor to wait on.
  std::optional<platform::WakeSet> wakeSet_;
  uint64_t watchesInSet_ = 0;
  // Pokes taken off the endpoint between polls, for the next one.
  Pokes kept_;
  std::optional<cluster::ClusterPokes> cluster_;
  std::optional<platform::MonotonicTime> unannouncedAt_;
  std::function<void(const std::string&)> say_;
  bool said_ = false;
  // The looker's name; nothing is sent to it.
  std::optional<platform::HeldName> looker_;
  // While this door is the looker: where the others tell it their news.
  std::optional<platform::WakeEndpoint> news_;
  std::optional<platform::MonotonicTime> triedAt_;
  platform::WakePoker poker_;
  // Nodes whose door no poke reached at the last try: elsewhere, or without an endpoint.
  std::set<int> unwoken_;
};

}  // namespace parly::door::conference
