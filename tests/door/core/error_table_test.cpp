#include "door/core/error_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace parly::door::core {
namespace {

using platform::DosError;

struct Case {
  std::optional<DosError> code;  // none: every failure at the stage
  int stage;
  Reaction reaction;
};

// The whole table as the door must behave, one row per case.
const Case kCases[] = {
    {DosError::kFileNotFound,
     10,
     {ReactionKind::kEndDoor, 0, EndMessage::kDoorConfigMissing, false}},
    {DosError::kPathNotFound,
     10,
     {ReactionKind::kEndDoor, 0, EndMessage::kDoorConfigMissing, false}},
    {DosError::kFileNotFound, 20, {ReactionKind::kEndDoor, 0, EndMessage::kSecurityMissing, true}},
    {DosError::kFileNotFound, 30, {ReactionKind::kEndDoor, 0, EndMessage::kLanguageMissing, true}},
    {DosError::kFileNotFound, 40, {ReactionKind::kEndDoor, 0, EndMessage::kExitInfoMissing, true}},
    {DosError::kBadFileName, 40, {ReactionKind::kEndDoor, 0, EndMessage::kDropPathIncorrect, true}},
    {DosError::kFileNotFound, 90, {ReactionKind::kContinueAt, 95}},
    {DosError::kFileNotFound, 50, {ReactionKind::kContinueAt, 60}},
    {DosError::kPermissionDenied, 50, {ReactionKind::kContinueAt, 60}},
    {DosError::kFileNotFound, 60, {ReactionKind::kContinueAt, 70}},
    {DosError::kPermissionDenied, 60, {ReactionKind::kContinueAt, 70}},
    {DosError::kInputPastEnd, 60, {ReactionKind::kContinueAt, 65}},
    {DosError::kPathFileAccess, 65, {ReactionKind::kContinueAt, 70}},
    {DosError::kFileNotFound, 70, {ReactionKind::kContinueAt, 110}},
    {DosError::kPermissionDenied, 70, {ReactionKind::kTopOfLoop}},
    {DosError::kFileNotFound, 110, {ReactionKind::kTopOfLoop}},
    {DosError::kFileNotFound, 80, {ReactionKind::kPictureMissing}},
    {DosError::kInputPastEnd, 80, {ReactionKind::kContinueAt, 85}},
    {std::nullopt, 120, {ReactionKind::kCommandFailed}},
};

const int kCodes[] = {53, 62, 63, 64, 70, 75, 76, 5};

TEST(ErrorTable, EveryRowGivesItsReaction) {
  ASSERT_EQ(ErrorTable().size(), std::size(kCases));
  for (const Case& c : kCases) {
    if (c.code) {
      EXPECT_EQ(DecideFailure(static_cast<int>(*c.code), c.stage), c.reaction)
          << static_cast<int>(*c.code) << " at " << c.stage;
      continue;
    }
    for (int code : kCodes) {
      EXPECT_EQ(DecideFailure(code, c.stage), c.reaction) << code << " at " << c.stage;
    }
  }
}

TEST(ErrorTable, EveryOtherPairIsAnUnexpectedError) {
  std::set<std::pair<int, int>> listed;
  std::set<int> whole;
  for (const Case& c : kCases) {
    if (c.code) {
      listed.insert({static_cast<int>(*c.code), c.stage});
    } else {
      whole.insert(c.stage);
    }
  }
  const int stages[] = {0, 10, 20, 30, 40, 50, 60, 65, 70, 80, 85, 90, 95, 110, 120};
  for (int code : kCodes) {
    for (int s : stages) {
      if (listed.count({code, s}) || whole.count(s)) continue;
      EXPECT_EQ(DecideFailure(code, s).kind, ReactionKind::kUnexpected) << code << " at " << s;
    }
  }
}

TEST(ErrorTable, EndMessagesNameTheFileAndDirectory) {
  EXPECT_EQ(EndMessageText(EndMessage::kDoorConfigMissing, "C:\\PARLY\\", "C:\\NODE1\\"),
            "Cannot Find PARLY.CFG In 'C:\\PARLY\\'.");
  EXPECT_EQ(EndMessageText(EndMessage::kSecurityMissing, "H\\", "D\\"),
            "Cannot Find SECURITY.CFG In 'H\\'.");
  EXPECT_EQ(EndMessageText(EndMessage::kLanguageMissing, "H\\", "D\\"),
            "Cannot Find LANGUAGE.CFG In 'H\\'.");
  EXPECT_EQ(EndMessageText(EndMessage::kExitInfoMissing, "H\\", "D\\"),
            "Cannot Find EXITINFO.BBS In 'D\\'.");
  EXPECT_EQ(EndMessageText(EndMessage::kDropPathIncorrect, "H\\", "D\\"),
            "Incorrect Path To DOOR.SYS.");
}

TEST(ErrorTable, UnexpectedErrorRecordWritesSignedNumbers) {
  EXPECT_EQ(UnexpectedErrorRecord(63, 40),
            (std::vector<std::string>{"Unexpected error : 63 40", "Exiting"}));
  EXPECT_EQ(UnexpectedErrorScreenLine(70, 0), " 70 0");
  EXPECT_EQ(UnexpectedErrorScreenLine(-1, 5), " -1 5");
}

}  // namespace
}  // namespace parly::door::core
