#include "door/conference/leaving.h"

namespace parly::door::conference {

void Leave(Room& room) {
  room.io.DoorExit();
}

}  // namespace parly::door::conference
