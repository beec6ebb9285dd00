// Everything start-up learns about the call and the board, kept for the whole call: the caller,
// the directories, the configuration, the rights, the prompts and the caller's states.
#pragma once

#include <cstdint>
#include <string>

#include "door/startup/door_log.h"
#include "door/startup/drop_file.h"
#include "shared/door_config.h"
#include "shared/exitinfo_bbs.h"
#include "shared/language_cfg.h"
#include "shared/security_cfg.h"

namespace parly::door::startup {

// Directories, each held with its trailing backslash (the screen directory may be empty: the
// current directory).
struct Directories {
  std::string ra;
  std::string home;
  std::string screen;
  std::string vitae;
  std::string semaphore;
  std::string drop;
  std::string messageBase;
  bool vitaeOn = false;
};

struct Session {
  CallerInfo caller;
  std::string userName;  // proper case
  std::string node;      // the node number as the drop file gave it
  int nodeNumber = 0;    // its value: the record number in USERON.BBS and USERON.PLY
  bool localMode = false;
  Directories dirs;
  shared::DoorConfig config;
  DoorLog log;
  shared::Rights rights;
  shared::LanguageTable prompts;
  shared::ExitInfo exitInfo;
  std::string pronoun = "hers";
  uint8_t flags = 0;  // the presence flags: 1 hidden, 2 male, 4 busy, 8 forced
  bool busy = false;
  bool hidden = false;
  bool forced = false;
  int channel = 0;

  bool Has(shared::SecurityRight right) const { return rights.Has(right); }
  const shared::Prompt& prompt(int n) const { return prompts.prompt(n); }
  std::string SemaphorePath(std::string_view name) const {
    return dirs.semaphore + std::string(name);
  }
};

}  // namespace parly::door::startup
