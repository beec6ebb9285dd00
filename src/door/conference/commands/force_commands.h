// What /F and /U share.
#pragma once

#include <string_view>

#include "door/conference/room/room.h"
#include "shared/prompt_id.h"

namespace parly::door::conference {

// An answer no prompt of LANGUAGE.CFG gives, shown in the colours of the prompt it stands beside.
void FixedAnswer(Room& room, shared::PromptId colours, std::string_view text);

}  // namespace parly::door::conference
