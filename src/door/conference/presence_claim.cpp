#include "door/conference/presence_claim.h"

#include "door/core/forcing.h"
#include "door/io/text_ops.h"
#include "platform/dos_file.h"
#include "shared/force_file.h"

namespace parly::door::conference {

void DiscardLeftovers(Exchange& exchange, std::string_view node) {
  for (const std::string& name : {MessageFileName(node), ActionFileName(node)}) {
    try {
      platform::DeleteFile(exchange.Path(name));
    } catch (const platform::FileError& e) {
      if (e.code() != platform::DosError::kFileNotFound) throw;
    }
  }
}

void PresenceClaim::Claim() {
  const core::Session& s = room_.session;
  // A record an earlier call left present is freed first, so that nobody sends to it while its
  // files are discarded.
  room_.presence.Write(s.nodeNumber, PresenceRecord::Free());
  DiscardLeftovers(room_.exchange, s.node);
  liveness_.Claim(s.nodeNumber);
  room_.presence.Enter(s.nodeNumber, room_.OwnRecord());
  claimed_ = true;
}

void PresenceClaim::Release() noexcept {
  if (!claimed_) return;
  claimed_ = false;
  const core::Session& s = room_.session;
  try {
    room_.presence.Write(s.nodeNumber, PresenceRecord::Free());
  } catch (const platform::FileError&) {
  }
  try {
    // The caller is on the way out: what cannot be delivered now is not told.
    const std::string notice =
        NoticeLine(s.userName, room_.say.ForExchange(shared::PromptId::kLeft));
    std::vector<Delivery> deliveries;
    for (const NodeRecord& member : room_.ChannelMembers())
      deliveries.push_back(To(member, ActionFileName, {notice}));
    room_.exchange.Broadcast(deliveries);
  } catch (const platform::FileError&) {
  }
  try {
    // The files kept while lines came (and what reached them since) go with the caller.
    DiscardLeftovers(room_.exchange, s.node);
  } catch (const platform::FileError&) {
  }
  // A force lasts one call: the next caller on the node is not forced by it.
  if (s.tookForce) core::RemoveForce(room_.exchange.Path(shared::ForceFileName(s.node)));
  try {
    s.log.Event(room_.io.clock(), s.userName + " leaves PARLY.");
  } catch (const platform::FileError&) {
  }
  liveness_.Release(s.nodeNumber);
}

}  // namespace parly::door::conference
