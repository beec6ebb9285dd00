// The door's one error handler, as a table: (failure code, stage) -> what happens next.
// Every file step throws platform::FileError; the place that catches it asks DecideFailure.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/core/stages.h"
#include "platform/dos_error.h"

namespace parly::door::core {

enum class ReactionKind {
  kContinueAt,      // go on at `nextStage`
  kTopOfLoop,       // back to the top of the conference loop
  kPictureMissing,  // no-such-picture, an empty line, the input prompt, back to the top of loop
  kEndDoor,         // show (and perhaps log) `message`, wait 2 seconds, end the door
  kUnexpected,      // the unexpected-error record, wait 2 seconds, end the door
};

// The start-up messages of the table; their texts need the directories (EndMessageText).
enum class EndMessage {
  kNone,
  kDoorConfigMissing,
  kSecurityMissing,
  kLanguageMissing,
  kExitInfoMissing,
  kDropPathIncorrect,
};

struct Reaction {
  ReactionKind kind = ReactionKind::kUnexpected;
  int nextStage = 0;
  EndMessage message = EndMessage::kNone;
  bool logged = false;  // the message also goes to the log (when logging is on)
  bool operator==(const Reaction&) const = default;
};

struct ErrorRow {
  platform::DosError code;
  int stage;
  Reaction reaction;
};

// Every row of the table, in its order; a failure not in it is an unexpected error.
std::span<const ErrorRow> ErrorTable();

Reaction DecideFailure(int failureCode, int stage);

// The text of an end message: "Cannot Find PARLY.CFG In 'C:\PARLY\'." ...
std::string EndMessageText(EndMessage message, std::string_view homeDir, std::string_view dropDir);

// The two log lines of an unexpected error: "Unexpected error : 63 40", "Exiting".
std::vector<std::string> UnexpectedErrorRecord(int failureCode, int stage);
// The same failure as the local screen shows it: " 63 40".
std::string UnexpectedErrorScreenLine(int failureCode, int stage);

}  // namespace parly::door::core
