#include "door/conference/poll/poll.h"

#include <array>

#include "door/core/error_table.h"
#include "door/core/failure.h"

namespace parly::door::conference {
namespace {

namespace stage = core::stage;

constexpr std::array<PollRow, 4> kRows{{
    {stage::kMessages, PollMessages},
    {stage::kNodeMessages, PollNodeMessages},
    {stage::kActions, PollActions},
    {stage::kExitSemaphore, PollExitSemaphore},
}};

PollStep StepAt(int stage) {
  for (const PollRow& row : kRows) {
    if (row.stage == stage) return row.step;
  }
  return nullptr;
}

}  // namespace

std::span<const PollRow> PollTable() {
  return kRows;
}

PollResult ReactToFailure(Room& room, const platform::FileError& error, int stage) {
  const core::Reaction reaction = core::DecideFailure(error.number(), stage);
  switch (reaction.kind) {
    case core::ReactionKind::kContinueAt: return {reaction.nextStage, false};
    case core::ReactionKind::kTopOfLoop: return {0, false};
    case core::ReactionKind::kPictureMissing:
      room.say.Line(shared::PromptId::kNoSuchPicture);
      room.io.out.NewLines(1);
      room.say.InputPrompt();
      return {0, true};
    case core::ReactionKind::kCommandFailed:
      core::TellCommandFailed(room.session, room.io, error);
      room.say.InputPrompt();
      return {0, true};
    case core::ReactionKind::kEndDoor:
    case core::ReactionKind::kUnexpected: break;
  }
  core::EndDoorWithFailure(room.session, room.io, reaction, error, stage,
                           core::CallPhase::kConference);
}

bool RunPoll(Room& room, int fromStage) {
  io::Output::Batch batch(room.io.out);
  room.exchange.LookForOwnFiles();
  bool shown = false;
  for (int stage = fromStage; stage != 0;) {
    PollStep step = StepAt(stage);
    if (step == nullptr) break;
    PollResult result;
    try {
      result = step(room);
    } catch (const platform::FileError& e) {
      result = ReactToFailure(room, e, stage);
    }
    shown = shown || result.shown;
    stage = result.next;
  }
  return shown;
}

PollResult NothingAt(int stage) {
  const core::Reaction reaction =
      core::DecideFailure(static_cast<int>(platform::DosError::kFileNotFound), stage);
  return {reaction.kind == core::ReactionKind::kContinueAt ? reaction.nextStage : 0, false};
}

void TellBacklogCut(Room& room) {
  room.io.out.SetColour(core::kFailureForeground, core::kFailureBackground);
  room.io.out.PrintLine("More was waiting for you than can be shown; the rest was left out.");
}

}  // namespace parly::door::conference
