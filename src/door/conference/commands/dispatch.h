// The conference's commands: a typed "/" line and the caller's rights give one code, found by one
// table and one loop.
#pragma once

#include <span>
#include <string_view>

#include "shared/security_cfg.h"

namespace parly::door::conference {

enum class Command : int {
  kNone = 0,  // no match and no Whisper right: nothing happens
  kActionList = 1,
  kChannel = 2,
  kDateTime = 3,
  kForce = 4,
  kPicture = 5,
  kHide = 6,
  kGlobalPage = 7,
  kUserPage = 8,
  kScan = 9,
  kBusy = 10,
  kZap = 11,
  kPrivateLine = 12,
  kBio = 13,
  kRelease = 14,
  kSysOpPage = 15,
};

struct DispatchRow {
  std::string_view word;  // the command letters after the slash ("A", "SP")
  bool needsRight;
  shared::SecurityRight right;
  Command command;
};

std::span<const DispatchRow> DispatchTable();

// The code of a command line. `line` is the line as typed with one space appended; the letters are
// read from its second character on (leading spaces are not removed), upper-cased, and must be
// followed by a space. A later row that matches overrides an earlier one; with no match the
// Whisper right makes it a private line.
Command DispatchCode(std::string_view line, const shared::Rights& rights);

}  // namespace parly::door::conference
