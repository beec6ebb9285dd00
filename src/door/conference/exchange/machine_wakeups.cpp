// SPDX-License-Identifier: BSD-2-Clause
#include "door/conference/exchange/machine_wakeups.h"

#include <memory>
#include <utility>

#include "cluster/machine_id.h"
#include "door/conference/exchange/exchange_format.h"
#include "platform/parse_decimal.h"

namespace parly::door::conference {

using platform::HoldState;

namespace {

// What a poke the looker sends for a file its look found opens with: no file name has it, and
// the door it wakes tells it from a writer's poke, which announces lines.
constexpr char kFoundByLook = '?';

}  // namespace

MachineWakeups::MachineWakeups(const DirectoryView& view, const ExchangeSettings& settings,
                               const ExchangeTrace& trace, platform::Clock& clock)
    : view_(view),
      trace_(trace),
      clock_(clock),
      listingLife_(settings.listingLife),
      unannouncedMemory_(settings.unannouncedMemory) {
  if (!settings.wakeups || view_.linuxDir().empty()) return;
  identity_ = platform::IdentityOf(view_.linuxDir());
  if (!identity_) return;
  looker_.emplace(platform::LookerName(*identity_));
  if (std::optional<int> own = platform::ParseDecimal<int>(view_.node()))
    endpoint_ = platform::WakeEndpoint::Listen(platform::WakeEndpointName(*identity_, *own));
  if (endpoint_) wakeSet_ = platform::WakeSet::Make();
  if (wakeSet_) wakeSet_->Add(endpoint_->fd());
  if (settings.cluster)
    cluster_.emplace(
        view_.linuxDir(),
        cluster::MachineId(cluster::LocalMachine(), identity_->device, identity_->inode),
        *settings.cluster);
}

MachineWakeups::~MachineWakeups() {
  if (IsLooker()) trace_(TraceEvent::kLookerGivenUp);
}

void MachineWakeups::Say(const std::string& problem) {
  // A directory on this machine's own disk has no other machines to poke: nothing to say.
  if (said_ || !say_ || view_.held() == nullptr) return;
  said_ = true;
  say_("pokes between machines are off (" + problem +
       "); lines from other machines are found by looking");
}

bool MachineWakeups::PokeHere(int node, std::string_view pokeText, std::string_view name) {
  if (poker_.Poke(platform::WakeEndpointName(*identity_, node), pokeText)) {
    unwoken_.erase(node);
    trace_(TraceEvent::kPokeSent, name, node);
    return true;
  }
  unwoken_.insert(node);
  trace_(TraceEvent::kPokeRefused, name, node);
  return false;
}

void MachineWakeups::Poke(int node, std::string_view fileName) {
  if (!identity_) return;
  // The name as written, which the door poked may have no listing to learn from.
  const std::string name = view_.RealName(fileName);
  if (PokeHere(node, name, name) || !cluster_) return;
  if (!cluster_->on()) {
    Say(cluster_->problem());
    return;
  }
  cluster_->Send(node, name, clock_.Monotonic());
  // Poked across, the door there is woken as one here: its file need not wait for the others.
  unwoken_.erase(node);
  trace_(TraceEvent::kPokeSentAcross, name, node);
}

void MachineWakeups::RoleChanged(HoldState before, uint64_t watchesBefore,
                                 platform::MonotonicTime now) {
  const HoldState after = looker_->state();
  const bool newWatch = looker_->watchesMade() != watchesBefore;
  if (before == HoldState::kWatching && (after != HoldState::kWatching || newWatch))
    trace_(TraceEvent::kWatchDropped);
  if (newWatch) {
    trace_(TraceEvent::kWatchMade);
    // A looker that came after the one this door told knows nothing of it yet.
    if (UnannouncedLately(now)) TellLooker();
  }
  if (before != HoldState::kHeld && after == HoldState::kHeld) {
    trace_(TraceEvent::kLookerTaken);
    news_ = platform::WakeEndpoint::Listen(platform::LookerNewsName(*identity_));
    if (news_ && wakeSet_) wakeSet_->Add(news_->fd());
    if (cluster_ && cluster_->on() && !cluster_->Listen(Relay())) Say(cluster_->problem());
  }
  if (before == HoldState::kHeld && after != HoldState::kHeld) {
    trace_(TraceEvent::kLookerGivenUp);
    news_.reset();
  }
}

MachineWakeups::Pokes MachineWakeups::TakePokes() {
  KeepPokes();
  return std::exchange(kept_, {});
}

void MachineWakeups::TryToLook(platform::MonotonicTime now) {
  if (!looker_) return;
  const HoldState state = looker_->state();
  if (state == HoldState::kHeld) return;
  if (state == HoldState::kUnwatched && triedAt_ && now - *triedAt_ < listingLife_) return;
  triedAt_ = now;
  const uint64_t watches = looker_->watchesMade();
  looker_->TryToHold();
  RoleChanged(state, watches, now);
  if (wakeSet_ && looker_->state() == HoldState::kWatching &&
      looker_->watchesMade() != watchesInSet_) {
    wakeSet_->Add(looker_->watchFd());
    watchesInSet_ = looker_->watchesMade();
  }
}

void MachineWakeups::ServeWatchers() {
  if (looker_) looker_->ServeWatchers();
}

void MachineWakeups::TellLooker() {
  poker_.Poke(platform::LookerNewsName(*identity_), "!");
}

void MachineWakeups::PokeDoorsOf(const std::vector<std::string>& listed) {
  // A door elsewhere is no listener here; that is harmless. What a look found stays on this
  // machine: the other machines' lookers look for theirs.
  for (const std::string& name : listed) {
    const std::string_view node = NodeOfFile(name);
    if (node.empty() || node == view_.node()) continue;
    if (std::optional<int> number = platform::ParseDecimal<int>(node))
      PokeHere(*number, kFoundByLook + name, name);
  }
}

void MachineWakeups::NoteUnannounced(platform::MonotonicTime now) {
  unannouncedAt_ = now;
  if (looker_ && !IsLooker()) TellLooker();
}

cluster::PokeRelay::Deliver MachineWakeups::Relay() const {
  // Runs on the relay's thread: it shares nothing with this door but the trace, which writes
  // each line in one call. A poke for this door's own node reaches its endpoint as any other.
  auto poker = std::make_shared<platform::WakePoker>();
  const platform::DirectoryIdentity dir = *identity_;
  const ExchangeTrace* trace = &trace_;
  return [poker, dir, trace](const cluster::PokeNotice& notice) {
    // A sealed poke still names only a file of the node it is for.
    if (!ConcernsNode(notice.fileName, std::to_string(notice.node))) return;
    (*trace)(TraceEvent::kPokeCame, notice.fileName, notice.node);
    poker->Poke(platform::WakeEndpointName(dir, notice.node), notice.fileName);
  };
}

void MachineWakeups::KeepPokes() {
  // News from the machine's doors wakes the looker: it looks often from now on.
  if (news_ && !news_->Take().empty()) unannouncedAt_ = clock_.Monotonic();
  if (!endpoint_) return;
  for (std::string& poked : endpoint_->Take()) {
    if (poked.starts_with(kFoundByLook)) {
      kept_.names.push_back(poked.substr(1));
    } else {
      kept_.names.push_back(poked);
      kept_.announced.push_back(std::move(poked));
    }
  }
}

void MachineWakeups::StandBy() {
  KeepPokes();
  if (!looker_) return;
  const HoldState before = looker_->state();
  looker_->DropWatchOfGoneHolder();
  RoleChanged(before, looker_->watchesMade(), clock_.Monotonic());
}

void MachineWakeups::StopLooking() {
  // The port and the news are let go before the name passes on, so that the next looker can
  // have them.
  if (cluster_) cluster_->StopListening();
  news_.reset();
  if (looker_) {
    const HoldState before = looker_->state();
    looker_->Release();
    RoleChanged(before, looker_->watchesMade(), clock_.Monotonic());
  }
  triedAt_.reset();
  StandBy();
}

}  // namespace parly::door::conference
