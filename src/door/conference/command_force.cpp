// /F and /U: pulling a caller elsewhere on the board into the conference through the node's force
// file and the board's force command, and letting a forced caller go again.
#include "door/conference/commands.h"
#include "door/conference/poll.h"
#include "door/core/exchange_name.h"
#include "door/io/text_ops.h"
#include "platform/dos_file.h"
#include "shared/node_ra.h"

namespace parly::door::conference {

using shared::PromptId;

using core::ForceFileName;

void Force(Room& room, const CommandLine& line) {
  room.io.NewLines(1);
  // Every record counts here, in use or not: the last match gives the node.
  const std::optional<BoardCaller> target = FindOnBoard(room, line.Argument(2), false);
  if (!target) {
    room.say.Line(PromptId::kNobodyOnline);
    room.io.NewLines(1);
    room.say.InputPrompt();
    return;
  }
  if (target->node == room.session.nodeNumber) {
    room.say.Line(PromptId::kCannotForceSelf);
    room.say.WaitForEnter();
    room.io.NewLines(1);
    room.say.InputPrompt();
    return;
  }
  const std::string node = io::NumText(target->node);
  const std::string forceFile = ForceFileName(node);
  platform::WriteLines(room.exchange.Path(forceFile), {"User Force File"});
  room.exchange.Poke(target->node, forceFile);
  // The board carries the force command out on that node.
  Deliver(room, {{target->node,
                  target->record.name,
                  shared::NodeRaName(node),
                  {shared::ForceLine(room.session.config.forceCommand)}}});
  room.say.Line(PromptId::kForceSent);
  room.say.InputPrompt();
}

void Release(Room& room, const CommandLine& line) {
  room.io.NewLines(1);
  const std::optional<NodeRecord> target =
      FindLastByName(room.presence.ReadAll(), line.FirstWord(3));
  if (!target) {
    room.say.Line(PromptId::kNobodyInConference);
    room.say.InputPrompt();
    return;
  }
  if ((target->record.flags & presence_flag::kForced) == 0) {
    room.say.Line(PromptId::kNotForced);
    room.say.InputPrompt();
    return;
  }
  const std::string node = io::NumText(target->node);
  try {
    platform::DeleteFile(room.exchange.Path(ForceFileName(node)));
  } catch (const platform::FileError& e) {
    if (e.code() != platform::DosError::kFileNotFound) throw;
  }
  const PromptText released = room.say.ForExchange(PromptId::kReleasedYou);
  Deliver(room,
          {To(*target, ActionFileName,
              {room.session.userName + " " +
               shared::ColourPairSequence(released.colour.foreground, released.colour.background) +
               std::string(released.text)})});
  PresenceRecord record = room.presence.Read(target->node);
  record.flags = static_cast<uint8_t>(record.flags & ~presence_flag::kForced);
  room.presence.Write(target->node, record);
  room.say.Line(PromptId::kReleased);
  room.say.InputPrompt();
}

bool StillForced(Room& room) {
  if (!room.state.forced) return false;
  const int own = room.session.nodeNumber;
  PresenceRecord record;
  try {
    record = room.presence.Read(own);
  } catch (const platform::FileError&) {
    // The presence file cannot be read now: the force stands until a poll can tell.
    return true;
  }
  const bool fileThere = room.exchange.OwnFileMayBeThere(ForceFileName(room.session.node));
  if (fileThere && (record.flags & presence_flag::kForced) != 0) return true;
  room.state.forced = false;
  if (record.present() && record.flags != PresenceFlags(room.state)) {
    record.flags = PresenceFlags(room.state);
    room.presence.Write(own, record);
  }
  return false;
}

}  // namespace parly::door::conference
