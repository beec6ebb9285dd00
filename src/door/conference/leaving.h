// Leaving the conference: the presence record freed, the departure notice, the log line and the
// end of the door.
#pragma once

#include "door/conference/room.h"

namespace parly::door::conference {

[[noreturn]] void Leave(Room& room);

}  // namespace parly::door::conference
