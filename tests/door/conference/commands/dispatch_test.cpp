#include "door/conference/commands/dispatch.h"

#include <gtest/gtest.h>

namespace parly::door::conference {
namespace {

using R = shared::SecurityRight;

shared::Rights With(std::initializer_list<R> rights) {
  shared::Rights r;
  for (R right : rights) r.Set(right);
  return r;
}

struct Case {
  const char* typed;  // as typed, before the loop appends its space
  R right;            // the right the command needs
  Command code;
};

// Each command with its right; without the right it is a private line (Whisper) or nothing.
const Case kCommands[] = {
    {"/A", R::kActions, Command::kActionList},
    {"/a", R::kActions, Command::kActionList},
    {"/C 5", R::kChannels, Command::kChannel},
    {"/F bob", R::kForce, Command::kForce},
    {"/G 1 bob", R::kGraphic, Command::kPicture},
    {"/H", R::kHide, Command::kHide},
    {"/M hello", R::kGlobalPage, Command::kGlobalPage},
    {"/P bob hi", R::kUserPage, Command::kUserPage},
    {"/R bob", R::kBio, Command::kBio},
    {"/S", R::kScan, Command::kScan},
    {"/B", R::kBusy, Command::kBusy},
    {"/U bob", R::kForce, Command::kRelease},
    {"/SP reason", R::kSysOpPage, Command::kSysOpPage},
    {"/sp", R::kSysOpPage, Command::kSysOpPage},
    {"/Z bob", R::kZap, Command::kZap},
};

TEST(Dispatch, EachCommandNeedsItsRight) {
  for (const Case& c : kCommands) {
    std::string line = std::string(c.typed) + " ";
    EXPECT_EQ(DispatchCode(line, With({c.right})), c.code) << c.typed;
    EXPECT_EQ(DispatchCode(line, With({})), Command::kNone) << c.typed;
    EXPECT_EQ(DispatchCode(line, With({R::kWhisper})), Command::kPrivateLine) << c.typed;
  }
}

TEST(Dispatch, WordsAndSpacesDecide) {
  shared::Rights all = shared::Rights::All();
  struct Line {
    const char* typed;
    Command code;
  } lines[] = {
      {"/D", Command::kDateTime},     {"/Sam hello", Command::kPrivateLine},
      {"/S", Command::kScan},         {"/SP", Command::kSysOpPage},
      {" /A", Command::kPrivateLine}, {"/Abc", Command::kPrivateLine},
      {"/C5", Command::kPrivateLine}, {"/Zed hi", Command::kPrivateLine},
  };
  for (const Line& l : lines)
    EXPECT_EQ(DispatchCode(std::string(l.typed) + " ", all), l.code) << l.typed;
  EXPECT_EQ(DispatchCode("/D ", With({})), Command::kDateTime);
  // /SP without the SysOp Page right but with Scan is not /S: the letters must be followed by a
  // space.
  EXPECT_EQ(DispatchCode("/SP x ", With({R::kScan})), Command::kNone);
}

}  // namespace
}  // namespace parly::door::conference
