// The action lines and notices other nodes sent this one, shown as they came.
#include "door/conference/poll/poll.h"
#include "door/conference/room/shown_lines.h"

namespace parly::door::conference {

PollOutcome PollActions(Room& room) {
  const std::optional<TakenLines> taken =
      room.exchange.takeOver.Take(ActionFileName(room.session.node));
  if (!taken) return NothingAt(core::Stage::kActions);
  room.say.LeaveInputPrompt();
  for (const std::string& line : taken->lines) ShowActionLine(room, line);
  if (taken->cut) TellBacklogCut(room);
  room.say.InputPrompt();
  // Shown actions end the pass: the exit semaphore waits for a pass without an action file.
  return {.shown = true, .stops = true};
}

}  // namespace parly::door::conference
