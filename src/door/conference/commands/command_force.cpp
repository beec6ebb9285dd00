// /F and /U: pulling a caller elsewhere on the board into the conference through the node's force
// file and the board's force command, and letting a forced caller go again, or taking a force
// back before its caller came.
#include "door/conference/commands/commands.h"
#include "door/conference/poll/poll.h"
#include "door/core/exchange_name.h"
#include "door/core/forcing.h"
#include "door/core/locked_append.h"
#include "platform/dos_file.h"
#include "shared/force_file.h"
#include "shared/node_ra.h"
#include "shared/text_ops.h"

namespace parly::door::conference {

using shared::ForceFileName;
using shared::PromptId;

namespace {

// The answers no prompt of LANGUAGE.CFG gives, each shown in the colours of the prompt it stands
// beside.
constexpr std::string_view kAlreadyInConference = "That caller is in the conference already.";
constexpr std::string_view kForceWithdrawn = "The force was withdrawn before the caller entered.";

void FixedAnswer(Room& room, PromptId colours, std::string_view text) {
  room.say.Colour(colours);
  room.io.PrintLine(std::string(text));
  room.say.InputPrompt();
}

// /U of a caller who has not entered: the pending force on the board caller's node, if any, is
// taken back. True when it was.
bool WithdrawPending(Room& room, std::string_view name) {
  const std::optional<BoardCaller> target = FindOnBoard(room, name, false);
  if (!target || target->node == room.session.nodeNumber) return false;
  const std::string node = shared::NumText(target->node);
  if (!core::WithdrawForce(room.io.clock(), room.exchange.view.Path(ForceFileName(node)),
                           room.exchange.view.Path(shared::NodeRaName(node)),
                           shared::ForceLine(room.session.config.forceCommand)))
    return false;
  FixedAnswer(room, PromptId::kReleased, kForceWithdrawn);
  return true;
}

}  // namespace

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
  // A caller in the conference is not forced: the board's force line would reach them as a
  // line of text, and the force file would outlive their call.
  if (room.presence.Read(target->node).present() && !room.liveness.IsDead(target->node)) {
    FixedAnswer(room, PromptId::kCannotForceSelf, kAlreadyInConference);
    return;
  }
  const std::string node = shared::NumText(target->node);
  const std::string forceFile = ForceFileName(node);
  // The file names its caller: a call of anyone else on the node is not forced by it. A door
  // starting there holds it for a moment while it looks.
  const platform::FilePath forcePath = room.exchange.view.Path(forceFile);
  if (!core::RetryWhileHeld(room.io.clock(), [&] {
        platform::WriteLines(forcePath,
                             shared::ForceFileLines(core::ExchangeName(target->record.name)));
      }))
    throw platform::FileError(platform::DosError::kPermissionDenied, forcePath.shown(),
                              "held by another process");
  room.exchange.wakeups.Poke(target->node, forceFile);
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
    if (WithdrawPending(room, line.FirstWord(3))) return;
    room.say.Line(PromptId::kNobodyInConference);
    room.say.InputPrompt();
    return;
  }
  if ((target->record.flags & presence_flag::kForced) == 0) {
    room.say.Line(PromptId::kNotForced);
    room.say.InputPrompt();
    return;
  }
  const std::string node = shared::NumText(target->node);
  try {
    platform::DeleteFile(room.exchange.view.Path(ForceFileName(node)));
  } catch (const platform::FileError& e) {
    if (e.code() != platform::DosError::kFileNotFound) throw;
  }
  const PromptText released = room.say.ForExchange(PromptId::kReleasedYou);
  Deliver(room,
          {To(*target, ActionFileName,
              {room.session.userName + " " +
               shared::ColourPairSequence(released.colour.foreground, released.colour.background) +
               std::string(released.text)})});
  // The released caller may be leaving at this moment: a record freed meanwhile stays free.
  room.presence.ChangeIfPresent(target->node, [](PresenceRecord& record) {
    record.flags = static_cast<uint8_t>(record.flags & ~presence_flag::kForced);
  });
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
  const bool fileThere = room.exchange.view.OwnFileMayBeThere(ForceFileName(room.session.node));
  if (fileThere && (record.flags & presence_flag::kForced) != 0) return true;
  room.state.forced = false;
  if (record.present() && record.flags != PresenceFlags(room.state)) {
    record.flags = PresenceFlags(room.state);
    room.presence.Write(own, record);
  }
  return false;
}

}  // namespace parly::door::conference
