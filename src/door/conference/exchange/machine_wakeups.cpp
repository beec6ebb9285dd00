#include "door/conference/exchange/machine_wakeups.h"

#include <utility>

#include "door/conference/exchange/exchange_format.h"
#include "platform/parse_decimal.h"

namespace parly::door::conference {

using platform::HoldState;

MachineWakeups::MachineWakeups(const DirectoryView& view, const ExchangeSettings& settings)
    : view_(view), listingLife_(settings.listingLife) {
  if (!settings.wakeups || view_.linuxDir().empty()) return;
  identity_ = platform::IdentityOf(view_.linuxDir());
  if (!identity_) return;
  looker_.emplace(platform::LookerName(*identity_));
  if (std::optional<int> own = platform::ParseDecimal<int>(view_.node()))
    endpoint_ = platform::WakeEndpoint::Listen(platform::WakeEndpointName(*identity_, *own));
  if (endpoint_) wakeSet_ = platform::WakeSet::Make();
  if (wakeSet_) wakeSet_->Add(endpoint_->fd());
}

void MachineWakeups::Poke(int node, std::string_view fileName) {
  if (!identity_) return;
  // The name as written, which the door poked may have no listing to learn from.
  if (poker_.Poke(platform::WakeEndpointName(*identity_, node), view_.RealName(fileName))) {
    unwoken_.erase(node);
  } else {
    unwoken_.insert(node);
  }
}

std::vector<std::string> MachineWakeups::TakePokes() {
  KeepPokes();
  return std::exchange(kept_, {});
}

void MachineWakeups::TryToLook(platform::MonotonicTime now) {
  if (!looker_) return;
  const HoldState state = looker_->state();
  if (state == HoldState::kHeld) return;
  if (state == HoldState::kUnwatched && triedAt_ && now - *triedAt_ < listingLife_) return;
  triedAt_ = now;
  looker_->TryToHold();
  if (wakeSet_ && looker_->state() == HoldState::kWatching &&
      looker_->watchesMade() != watchesInSet_) {
    wakeSet_->Add(looker_->watchFd());
    watchesInSet_ = looker_->watchesMade();
  }
}

void MachineWakeups::ServeWatchers() {
  if (looker_) looker_->ServeWatchers();
}

void MachineWakeups::PokeDoorsOf(const std::vector<std::string>& listed) {
  // A door elsewhere is no listener here; that is harmless.
  for (const std::string& name : listed) {
    const std::string_view node = NodeOfFile(name);
    if (node.empty() || node == view_.node()) continue;
    if (std::optional<int> number = platform::ParseDecimal<int>(node)) Poke(*number, name);
  }
}

void MachineWakeups::KeepPokes() {
  if (!endpoint_) return;
  std::vector<std::string> poked = endpoint_->Take();
  kept_.insert(kept_.end(), poked.begin(), poked.end());
}

void MachineWakeups::StandBy() {
  KeepPokes();
  if (looker_) looker_->DropWatchOfGoneHolder();
}

void MachineWakeups::StopLooking() {
  if (looker_) looker_->Release();
  triedAt_.reset();
  StandBy();
}

}  // namespace parly::door::conference
