#include "door/conference/dead_doors.h"

#include "door/io/text_ops.h"

namespace parly::door::conference {

int SweepDeadDoors(Room& room) {
  int freed = 0;
  try {
    const std::vector<PresenceRecord> records = room.presence.ReadAll();
    for (size_t i = 0; i < records.size(); ++i) {
      const int node = static_cast<int>(i) + 1;
      if (node == room.session.nodeNumber || !records[i].present()) continue;
      if (!room.liveness.IsDead(node)) continue;
      // Asked again under the presence file's lock: a door that entered on that node meanwhile
      // holds its byte before it writes its record, so its record is never taken for dead.
      std::optional<PresenceRecord> gone =
          room.presence.FreeIf(node, [&] { return room.liveness.IsDead(node); });
      if (!gone) continue;
      ++freed;
      const std::string notice = NoticeLine(core::ExchangeName(gone->name()),
                                            room.say.ForExchange(shared::PromptId::kLeft));
      std::vector<Delivery> deliveries;
      for (const NodeRecord& member :
           room.Alive(ChannelMembers(room.presence.ReadAll(), node, gone->channel)))
        deliveries.push_back(To(member, ActionFileName, {notice}));
      room.exchange.Broadcast(deliveries);
    }
  } catch (const platform::FileError&) {
  }
  return freed;
}

}  // namespace parly::door::conference
