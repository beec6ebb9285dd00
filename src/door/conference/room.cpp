#include "door/conference/room.h"

#include "door/core/failure.h"
#include "door/io/text_ops.h"

namespace parly::door::conference {

std::vector<NodeRecord> Room::ChannelMembers() const {
  return conference::ChannelMembers(presence.ReadAll(), session.nodeNumber, state.channel);
}

PresenceRecord Room::OwnRecord() const {
  return PresenceRecord::Present(session.userName, PresenceFlags(state),
                                 static_cast<uint8_t>(state.channel));
}

uint8_t PresenceFlags(const core::CallerState& state) {
  uint8_t flags = 0;
  if (state.hidden) flags |= presence_flag::kHidden;
  if (state.male) flags |= presence_flag::kMale;
  if (state.busy) flags |= presence_flag::kBusy;
  if (state.forced) flags |= presence_flag::kForced;
  return flags;
}

int Send(Room& room, const std::vector<Delivery>& deliveries) {
  BroadcastResult result = room.exchange.Broadcast(deliveries);
  for (const std::string& held : result.held) {
    room.io.NewLines(1);
    room.io.SetColour(core::kFailureForeground, core::kFailureBackground);
    room.io.PrintLine("Not delivered: " + held + " is held by another door.");
  }
  return result.delivered;
}

int SendToChannel(Room& room, std::string (*fileName)(std::string_view node),
                  const std::vector<std::string>& lines) {
  std::vector<Delivery> deliveries;
  for (const NodeRecord& member : room.ChannelMembers())
    deliveries.push_back({fileName(io::NumText(member.node)), lines});
  return Send(room, deliveries);
}

void Announce(Room& room, shared::PromptId notice) {
  SendToChannel(room, ActionFileName,
                {NoticeLine(room.session.userName, room.say.ForExchange(notice))});
}

}  // namespace parly::door::conference
