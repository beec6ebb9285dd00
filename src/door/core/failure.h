// How the door ends on a failure that the error table does not route elsewhere.
#pragma once

#include "door/core/error_table.h"
#include "door/core/session.h"
#include "door/io/door_io.h"

namespace parly::door::core {

// The colour of the error handler's own messages: light red on black.
constexpr int kFailureForeground = 12;
constexpr int kFailureBackground = 0;

// Shows a message of the error handler on the local screen in its colour.
void ShowFailureText(io::DoorIO& io, std::string_view text);

// The end message of the table (logged when the table says so) or the unexpected-error record,
// then a 2-second wait and DoorExit.
[[noreturn]] void EndDoorWithFailure(const Session& session, io::DoorIO& io,
                                     const Reaction& reaction, int failureCode, int stage);

}  // namespace parly::door::core
