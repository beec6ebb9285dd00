// The action lines and notices other nodes sent this one, shown as they came.
#include "door/conference/poll/poll.h"
#include "door/conference/shown_text.h"

namespace parly::door::conference {

PollResult PollActions(Room& room) {
  const std::optional<TakenLines> taken =
      room.exchange.takeOver.Take(ActionFileName(room.session.node));
  if (!taken) return NothingAt(core::stage::kActions);
  room.say.LeaveInputPrompt();
  for (const std::string& line : taken->lines)
    room.io.PrintLine(SafeLine(line, room.io.terminalKind()));
  if (taken->cut) TellBacklogCut(room);
  room.say.InputPrompt();
  return {0, true};
}

}  // namespace parly::door::conference
