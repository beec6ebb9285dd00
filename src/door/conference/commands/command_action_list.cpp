// /A: the list of actions, ACTIONS.ANS.
#include "door/conference/commands/commands.h"
#include "door/conference/screens.h"

namespace parly::door::conference {

void ShowActionList(Room& room, const CommandLine&) {
  ShowScreenThenConference(room, "ACTIONS.ANS", 1);
}

}  // namespace parly::door::conference
