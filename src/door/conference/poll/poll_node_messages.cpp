// The host's node messages for this node, NODE<node>.RA: pages from other callers (the door's
// own and the board's), global pages and pictures, and force lines, which are the board's to
// carry out and never shown. A forced call leaves the file to the board.
#include "door/conference/poll/poll.h"
#include "door/conference/shown_text.h"
#include "shared/node_ra.h"
#include "shared/text_ops.h"

namespace parly::door::conference {

using shared::PromptId;

namespace {

// A header line without its second mark names no node.
constexpr std::string_view kUnknownNode = "?";

}  // namespace

void ShowNodeLine(Room& room, std::string_view line) {
  switch (shared::ClassifyNodeLine(line)) {
    case shared::NodeLineKind::kPageHeader: {
      const shared::PageHeader header = shared::ParsePageHeader(line);
      const std::string node = SafeText(header.senderNode);
      room.say.Line(PromptId::kInputRule);
      room.say.Colour(PromptId::kPageFrom);
      room.io.PrintText("\a" + room.say.TextOf(PromptId::kPageFrom) + " " +
                        SafeText(header.senderName));
      room.say.Colour(PromptId::kPageOnNode);
      room.io.PrintText(" " + room.say.TextOf(PromptId::kPageOnNode) + " " +
                        (node.empty() ? std::string(kUnknownNode) : node));
      room.say.Line(PromptId::kInputMark);
      return;
    }
    case shared::NodeLineKind::kDrop: return;
    case shared::NodeLineKind::kShow: {
      const shared::ColourPair message = shared::DoorColour(room.session.config.messageColor);
      room.io.SetColour(message.foreground, message.background);
      room.io.PrintLine(HostText(line, room.io.terminalKind()));
      return;
    }
  }
}

PollResult PollNodeMessages(Room& room) {
  if (StillForced(room)) return NothingAt(core::stage::kNodeMessages);
  const std::optional<TakenLines> taken =
      room.exchange.takeOver.Take(shared::NodeRaName(room.session.node));
  if (!taken) return NothingAt(core::stage::kNodeMessages);
  for (const std::string& line : taken->lines) ShowNodeLine(room, line);
  if (taken->cut) TellBacklogCut(room);
  room.say.InputPrompt();
  return {core::stage::kActions, true};
}

}  // namespace parly::door::conference
