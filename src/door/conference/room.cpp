#include "door/conference/room.h"

#include <cerrno>

#include "door/conference/shown_text.h"
#include "door/core/error_table.h"
#include "door/core/failure.h"
#include "door/io/text_ops.h"

namespace parly::door::conference {

std::vector<NodeRecord> Room::ChannelMembers() const {
  return Alive(conference::ChannelMembers(presence.ReadAll(), session.nodeNumber, state.channel));
}

std::vector<NodeRecord> Room::Alive(std::vector<NodeRecord> records) const {
  std::erase_if(records, [this](const NodeRecord& r) { return liveness.IsDead(r.node); });
  return records;
}

PresenceRecord Room::OwnRecord() const {
  return PresenceRecord::Present(session.userName, PresenceFlags(state),
                                 static_cast<uint8_t>(state.channel));
}

BoardScan::BoardScan(const Room& room)
    : scan_(core::AtStage(core::stage::kBoardFiles, [&] {
        return shared::UseronScan(room.session.dirs.ra + "USERON.BBS");
      })) {}

std::optional<BoardCaller> BoardScan::Next() {
  std::optional<shared::UseronRecord> record =
      core::AtStage(core::stage::kBoardFiles, [this] { return scan_.Next(); });
  if (!record) return std::nullopt;
  return BoardCaller{static_cast<int>(scan_.number()), std::move(*record)};
}

std::optional<BoardCaller> FindOnBoard(const Room& room, std::string_view name, bool inUseOnly) {
  std::optional<BoardCaller> found;
  BoardScan scan(room);
  while (std::optional<BoardCaller> caller = scan.Next()) {
    if (shared::MatchesName(caller->record, name, inUseOnly)) found = std::move(caller);
  }
  return found;
}

uint8_t PresenceFlags(const core::CallerState& state) {
  uint8_t flags = 0;
  if (state.hidden) flags |= presence_flag::kHidden;
  if (state.male) flags |= presence_flag::kMale;
  if (state.busy) flags |= presence_flag::kBusy;
  if (state.forced) flags |= presence_flag::kForced;
  return flags;
}

Delivery To(const NodeRecord& member, std::string (*fileName)(std::string_view node),
            std::vector<std::string> lines) {
  return {member.node, member.record.name(), fileName(io::NumText(member.node)), std::move(lines)};
}

std::string NotDeliveredLine(const Undelivered& failure) {
  std::string why;
  if (failure.held) {
    // A node-message file may be held by the board as well as by a door.
    why = "another door or the board was using " + failure.fileName + "; try again";
  } else {
    switch (failure.osError) {
      case ENOSPC:
      case EDQUOT: why = "the shared directory is full"; break;
      case EROFS: why = "the shared directory is read-only"; break;
      case EACCES:
      case EPERM: why = "the shared directory may not be written"; break;
      case EIO: why = "the shared directory failed (input/output error)"; break;
      case ENOTCONN:
      case ESTALE:
      case ENODEV:
      case EHOSTDOWN:
      case EHOSTUNREACH:
      case ETIMEDOUT: why = "the shared directory cannot be reached"; break;
      default: why = "the shared directory failed (" + failure.reason + ")"; break;
    }
  }
  return "Not delivered to " + SafeText(failure.recipient) + ": " + why + ".";
}

int Send(Room& room, const std::vector<Delivery>& deliveries) {
  std::vector<Delivery> alive;
  for (const Delivery& d : deliveries) {
    if (!room.liveness.IsDead(d.node)) alive.push_back(d);
  }
  return Deliver(room, alive);
}

int Deliver(Room& room, const std::vector<Delivery>& deliveries) {
  BroadcastResult result = room.exchange.Broadcast(deliveries);
  for (const Undelivered& failure : result.undelivered) {
    room.io.NewLines(1);
    room.io.SetColour(core::kFailureForeground, core::kFailureBackground);
    room.io.PrintLine(NotDeliveredLine(failure));
  }
  return result.delivered;
}

int SendToChannel(Room& room, std::string (*fileName)(std::string_view node),
                  const std::vector<std::string>& lines) {
  std::vector<Delivery> deliveries;
  // Send leaves out the dead doors: asking here too would cost each member a second lock test.
  for (const NodeRecord& member : conference::ChannelMembers(
           room.presence.ReadAll(), room.session.nodeNumber, room.state.channel))
    deliveries.push_back(To(member, fileName, lines));
  return Send(room, deliveries);
}

void Announce(Room& room, shared::PromptId notice) {
  SendToChannel(room, ActionFileName,
                {NoticeLine(room.session.userName, room.say.ForExchange(notice))});
}

}  // namespace parly::door::conference
