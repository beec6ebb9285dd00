#include "door/conference/commands/command_table.h"

#include <gtest/gtest.h>

namespace parly::door::conference {
namespace {

// Every code the dispatch table can give, and the two it gives without a row of its own.
std::vector<Command> DispatchedCodes() {
  std::vector<Command> codes{Command::kNone, Command::kPrivateLine};
  for (const DispatchRow& row : DispatchTable()) codes.push_back(row.command);
  return codes;
}

TEST(CommandTable, EveryDispatchCodeHasExactlyOneRow) {
  for (Command code : DispatchedCodes()) {
    int rows = 0;
    for (const CommandRow& row : CommandTable()) rows += row.command == code ? 1 : 0;
    EXPECT_EQ(rows, 1) << "code " << static_cast<int>(code);
  }
  EXPECT_EQ(CommandTable().size(), DispatchedCodes().size()) << "a row for a code never dispatched";
}

TEST(CommandTable, ARowWithoutAFunctionSaysWhy) {
  for (const CommandRow& row : CommandTable()) {
    EXPECT_NE(row.run == nullptr, row.absent.empty()) << static_cast<int>(row.command);
  }
}

}  // namespace
}  // namespace parly::door::conference
