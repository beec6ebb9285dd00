// /Z name: ends the call of a caller elsewhere on the board through that node's exit semaphore.
#include "door/conference/commands.h"
#include "door/io/text_ops.h"
#include "platform/dos_file.h"
#include "shared/exit_semaphore.h"
#include "shared/useron_bbs.h"

namespace parly::door::conference {

using shared::PromptId;

void Zap(Room& room, const CommandLine& line) {
  const uint32_t node = shared::FindNodeByName(
      shared::LoadUseron(room.session.dirs.ra + "USERON.BBS"), line.Argument(2), true);
  if (node == 0) {
    room.say.Answer(PromptId::kNobodyOnline);
    return;
  }
  const std::string semaphore = shared::ExitSemaphoreName(io::NumText(static_cast<int>(node)),
                                                          room.session.config.recycleErrorlevel);
  platform::WriteLines(room.exchange.Path(semaphore), {"Zapping User"});
  room.exchange.Poke(static_cast<int>(node), semaphore);
  room.say.Answer(PromptId::kZapped);
}

}  // namespace parly::door::conference
