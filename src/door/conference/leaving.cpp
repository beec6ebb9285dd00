#include "door/conference/leaving.h"

namespace parly::door::conference {

void Leave(Room& room) {
  room.presence.Write(room.session.nodeNumber, PresenceRecord::Free());
  Announce(room, shared::PromptId::kLeft);
  room.session.log.Event(room.io.clock(), room.session.userName + " leaves PARLY.");
  room.io.DoorExit();
}

}  // namespace parly::door::conference
