#include "door/conference/commands/dispatch.h"

#include <array>

#include "platform/ascii_case.h"

namespace parly::door::conference {
namespace {

using R = shared::SecurityRight;

constexpr std::array<DispatchRow, 14> kRows{{
    {"A", true, R::kActions, Command::kActionList},
    {"C", true, R::kChannels, Command::kChannel},
    {"D", false, R::kChat, Command::kDateTime},
    {"F", true, R::kForce, Command::kForce},
    {"G", true, R::kGraphic, Command::kPicture},
    {"H", true, R::kHide, Command::kHide},
    {"M", true, R::kGlobalPage, Command::kGlobalPage},
    {"P", true, R::kUserPage, Command::kUserPage},
    {"R", true, R::kBio, Command::kBio},
    {"S", true, R::kScan, Command::kScan},
    {"B", true, R::kBusy, Command::kBusy},
    {"U", true, R::kForce, Command::kRelease},
    {"SP", true, R::kSysOpPage, Command::kSysOpPage},
    {"Z", true, R::kZap, Command::kZap},
}};

bool WordMatches(std::string_view line, std::string_view word) {
  if (line.size() < 1 + word.size() + 1) return false;
  if (!platform::AsciiStartsWithNoCase(line.substr(1), word)) return false;
  return line[1 + word.size()] == ' ';
}

}  // namespace

std::span<const DispatchRow> DispatchTable() {
  return kRows;
}

Command DispatchCode(std::string_view line, const shared::Rights& rights) {
  Command code = Command::kNone;
  bool matched = false;
  for (const DispatchRow& row : kRows) {
    if (WordMatches(line, row.word) && (!row.needsRight || rights.Has(row.right))) {
      code = row.command;
      matched = true;
    }
  }
  if (!matched && rights.Has(R::kWhisper)) code = Command::kPrivateLine;
  return code;
}

}  // namespace parly::door::conference
