// The messages other nodes sent this one: each shown with its rule, sender and text.
#include "door/conference/poll/poll.h"
#include "door/conference/room/ignoring.h"
#include "door/conference/room/shown_text.h"
#include "shared/colour.h"

namespace parly::door::conference {

using shared::PromptId;

PollOutcome PollMessages(Room& room) {
  const std::optional<TakenLines> taken =
      room.exchange.takeOver.Take(MessageFileName(room.session.node));
  if (!taken) return NothingAt(core::Stage::kMessages);
  const std::vector<std::string> lines = WithoutIgnoredMessages(room, taken->lines);
  if (lines.empty() && !taken->lines.empty() && !taken->cut)
    return {.shown = false, .stops = false};
  shared::ColourPair message = shared::SplitPromptColour(room.session.config.messageColor);
  room.say.LeaveInputPrompt();
  for (size_t i = 0; i < lines.size(); i += 2) {
    room.say.Line(PromptId::kInputRule);
    room.say.Text(PromptId::kMessageFrom, " " + SafeText(lines[i]));
    room.say.Text(PromptId::kInputMark, " ");
    room.io.out.SetColour(message.foreground, message.background);
    room.io.out.PrintLine(i + 1 < lines.size() ? SafeLine(lines[i + 1], room.io.out.terminalKind())
                                               : std::string());
  }
  if (taken->cut) TellBacklogCut(room);
  room.say.InputPrompt();
  return {.shown = true, .stops = false};
}

}  // namespace parly::door::conference
