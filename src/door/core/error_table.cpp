#include "door/core/error_table.h"

#include <array>

namespace parly::door::core {
namespace {

using platform::DosError;

constexpr Reaction Continue(int next) {
  return {ReactionKind::kContinueAt, next};
}
constexpr Reaction End(EndMessage m, bool logged) {
  return {ReactionKind::kEndDoor, 0, m, logged};
}
constexpr Reaction kTop{ReactionKind::kTopOfLoop};
constexpr Reaction kPicture66{ReactionKind::kPictureMissing};
constexpr Reaction kCommandFailed{ReactionKind::kCommandFailed};
constexpr std::optional<DosError> kAnyFailure;

constexpr std::array<ErrorRow, 19> kRows{{
    {DosError::kFileNotFound, stage::kDoorConfig, End(EndMessage::kDoorConfigMissing, false)},
    {DosError::kPathNotFound, stage::kDoorConfig, End(EndMessage::kDoorConfigMissing, false)},
    {DosError::kFileNotFound, stage::kSecurity, End(EndMessage::kSecurityMissing, true)},
    {DosError::kFileNotFound, stage::kLanguage, End(EndMessage::kLanguageMissing, true)},
    {DosError::kFileNotFound, stage::kHostRecords, End(EndMessage::kExitInfoMissing, true)},
    {DosError::kBadFileName, stage::kHostRecords, End(EndMessage::kDropPathIncorrect, true)},
    {DosError::kFileNotFound, stage::kForce, Continue(stage::kEntry)},
    {DosError::kFileNotFound, stage::kMessages, Continue(stage::kNodeMessages)},
    {DosError::kPermissionDenied, stage::kMessages, Continue(stage::kNodeMessages)},
    {DosError::kFileNotFound, stage::kNodeMessages, Continue(stage::kActions)},
    {DosError::kPermissionDenied, stage::kNodeMessages, Continue(stage::kActions)},
    {DosError::kInputPastEnd, stage::kNodeMessages, Continue(stage::kNodeMessageRead)},
    {DosError::kPathFileAccess, stage::kNodeMessageRead, Continue(stage::kActions)},
    {DosError::kFileNotFound, stage::kActions, Continue(stage::kExitSemaphore)},
    {DosError::kPermissionDenied, stage::kActions, kTop},
    {DosError::kFileNotFound, stage::kExitSemaphore, kTop},
    {DosError::kFileNotFound, stage::kPicture, kPicture66},
    {DosError::kInputPastEnd, stage::kPicture, Continue(stage::kPictureRead)},
    // Only the conference's own files end the call: a board file a command cannot read ends
    // that command.
    {kAnyFailure, stage::kBoardFiles, kCommandFailed},
}};

std::string Signed(int n) {
  return (n < 0 ? " -" : " ") + std::to_string(n < 0 ? -n : n);
}

}  // namespace

std::span<const ErrorRow> ErrorTable() {
  return kRows;
}

Reaction DecideFailure(int failureCode, int stage) {
  for (const ErrorRow& row : kRows) {
    if (row.stage != stage) continue;
    if (!row.code || static_cast<int>(*row.code) == failureCode) return row.reaction;
  }
  return Reaction{ReactionKind::kUnexpected};
}

std::string EndMessageText(EndMessage message, std::string_view homeDir, std::string_view dropDir) {
  auto cannotFind = [](std::string_view file, std::string_view dir) {
    return "Cannot Find " + std::string(file) + " In '" + std::string(dir) + "'.";
  };
  switch (message) {
    case EndMessage::kDoorConfigMissing: return cannotFind("PARLY.CFG", homeDir);
    case EndMessage::kSecurityMissing: return cannotFind("SECURITY.CFG", homeDir);
    case EndMessage::kLanguageMissing: return cannotFind("LANGUAGE.CFG", homeDir);
    case EndMessage::kExitInfoMissing: return cannotFind("EXITINFO.BBS", dropDir);
    case EndMessage::kDropPathIncorrect: return "Incorrect Path To DOOR.SYS.";
    case EndMessage::kNone: break;
  }
  return {};
}

std::vector<std::string> UnexpectedErrorRecord(int failureCode, int stage) {
  return {"Unexpected error :" + Signed(failureCode) + Signed(stage), "Exiting"};
}

std::string UnexpectedErrorScreenLine(int failureCode, int stage) {
  return Signed(failureCode) + Signed(stage);
}

}  // namespace parly::door::core
