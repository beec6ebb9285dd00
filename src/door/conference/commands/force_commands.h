// What /F and /U share, and the other end of /U: the released call finds out that its force is
// gone.
#pragma once

#include <string_view>

#include "door/conference/room.h"
#include "shared/prompt_id.h"

namespace parly::door::conference {

// An answer no prompt of LANGUAGE.CFG gives, shown in the colours of the prompt it stands beside.
void FixedAnswer(Room& room, shared::PromptId colours, std::string_view text);

// A forced call whose force was taken back (the own force file gone, or the presence record
// without the forced flag) leaves the forced state, so its caller may leave and page again.
// True while the call stays forced.
bool StillForced(Room& room);

}  // namespace parly::door::conference
