// /P and /M: pages through the host's node-message files, which the board shows a caller
// elsewhere on the board and the door shows a caller in the conference.
#include "door/conference/commands/commands.h"
#include "shared/node_ra.h"
#include "shared/number_text.h"
#include "shared/text_ops.h"

namespace parly::door::conference {

using shared::PromptId;

UserPage ParseUserPage(const CommandLine& line) {
  UserPage page;
  page.name = line.FirstWord(3);
  const size_t blank = line.text.find(' ', 3);
  if (blank != std::string::npos && blank < shared::TrimBlanks(line.text).size())
    page.message = line.Argument(blank + 1);
  return page;
}

namespace {

Delivery NodeMessage(const BoardCaller& target, std::vector<std::string> lines) {
  return {target.node, target.record.name, shared::NodeRaName(shared::NumText(target.node)),
          std::move(lines)};
}

}  // namespace

void PageUser(Room& room, const CommandLine& line) {
  const UserPage page = ParseUserPage(line);
  const std::optional<BoardCaller> target = FindOnBoard(room, page.name, true);
  if (!target) {
    room.say.Answer(PromptId::kNobodyOnline);
    return;
  }
  // A busy caller is warned about, not spared: the page goes all the same. The warning opens
  // the answer, and the page's prompt follows on the next line.
  const bool warned = shared::IsBusy(target->record.attribute);
  if (warned) {
    room.io.out.NewLines(1);
    room.say.Line(PromptId::kPageTargetBusy);
  }
  const std::vector<std::string> lines =
      shared::UserPageLines(room.session.userName, room.session.node, page.message);
  if (Deliver(room, {NodeMessage(*target, lines)}) > 0) {
    if (!warned) room.io.out.NewLines(1);
    room.say.Line(PromptId::kPageSent);
    room.say.InputPrompt();
  } else {
    room.say.InputPrompt();
  }
}

void PageAll(Room& room, const CommandLine& line) {
  const std::vector<std::string> lines =
      shared::GlobalPageLines(room.session.userName, room.session.node, line.Argument(2));
  std::vector<Delivery> deliveries;
  BoardScan scan(room);
  while (const std::optional<BoardCaller> caller = scan.Next()) {
    if (caller->record.inUse) deliveries.push_back(NodeMessage(*caller, lines));
  }
  Deliver(room, deliveries);
  room.say.Answer(PromptId::kGlobalPageSent);
}

}  // namespace parly::door::conference
