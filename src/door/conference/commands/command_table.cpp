#include "door/conference/commands/command_table.h"

#include <algorithm>
#include <array>

#include "door/conference/poll/poll.h"
#include "door/core/error_table.h"
#include "shared/number_text.h"

namespace parly::door::conference {
namespace {

constexpr std::array<CommandRow, 16> kRows{{
    {Command::kNone, nullptr, "no command matched and the caller may not whisper"},
    {Command::kActionList, ShowActionList, {}},
    {Command::kChannel, ChangeChannel, {}},
    {Command::kDateTime, ShowDateTime, {}},
    {Command::kForce, Force, {}},
    {Command::kPicture, SendPicture, {}},
    {Command::kHide, ToggleHide, {}},
    {Command::kGlobalPage, PageAll, {}},
    {Command::kUserPage, PageUser, {}},
    {Command::kScan, ScanBoard, {}},
    {Command::kBusy, ToggleBusy, {}},
    {Command::kZap, Zap, {}},
    {Command::kPrivateLine, SendPrivateLine, {}},
    {Command::kBio, ShowBio, {}},
    {Command::kRelease, Release, {}},
    {Command::kSysOpPage, PageSysOp, {}},
}};

}  // namespace

std::string CommandLine::Argument(size_t from) const {
  return shared::TrimBlanks(std::string_view(text).substr(std::min(from, text.size())));
}

std::string CommandLine::FirstWord(size_t from) const {
  std::string_view rest = std::string_view(text).substr(std::min(from, text.size()));
  return shared::TrimBlanks(rest.substr(0, rest.find(' ')));
}

std::span<const CommandRow> CommandTable() {
  return kRows;
}

void RunCommand(Room& room, Command command, const CommandLine& line) {
  for (const CommandRow& row : kRows) {
    if (row.command == command) {
      if (row.run == nullptr) return;
      try {
        row.run(room, line);
      } catch (const core::StagedFailure& failure) {
        ReactToFailure(room, failure.error, failure.stage);
      }
      return;
    }
  }
}

}  // namespace parly::door::conference
