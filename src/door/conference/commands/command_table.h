// Which function runs each dispatch code: one row per code, beside the dispatch table that turns
// a typed line into its code.
#pragma once

#include <span>
#include <string_view>

#include "door/conference/commands/commands.h"
#include "door/conference/commands/dispatch.h"

namespace parly::door::conference {

using CommandHandler = void (*)(Room&, const CommandLine&);

struct CommandRow {
  Command command;
  CommandHandler run;       // null: the code does nothing
  std::string_view absent;  // for a row without a function: why nothing happens
};

std::span<const CommandRow> CommandTable();

// Runs the code's function; a code without one does nothing. A failure at a stage of the
// command's own is answered as the error table says, and the conference goes on.
void RunCommand(Room& room, Command command, const CommandLine& line);

}  // namespace parly::door::conference
