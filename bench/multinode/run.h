// SPDX-License-Identifier: BSD-2-Clause
// One run of the load harness: N real doors on pseudo-terminals sharing one board, taken into the
// conference (on the split screen one caller first edits his input row alone), left idle, then
// saying lines at a steady rate; what it measured.
#pragma once

#include <string>
#include <vector>

#include "board_pages.h"
#include "delivery_ledger.h"
#include "door_terminals.h"
#include "history_entry.h"
#include "keystrokes.h"
#include "options.h"

namespace parly::bench {

struct RunResult {
  int nodes = 0;
  DeliverySummary deliveries;
  double idleCpuPerMinute = 0;      // CPU seconds per idle door per minute, mean
  double idleCpuPerMinuteMax = 0;   // the busiest idle door
  double idleWakeupsPerSecond = 0;  // per idle door
  double loadCorePercent = 0;       // per door while the lines flowed
  double loadWakeupsPerSecond = 0;  // per door while the lines flowed
  double maxSendLagMs = 0;          // Enter behind its schedule, worst case
  double harnessCorePercent = 0;    // the harness itself while the lines flowed
  int64_t unheard = 0;              // a sender was told nobody heard it
  KeystrokeCost keystrokes;         // on the split screen, before the lines
  HistoryEntryCost historyEntry;    // after the lines, while the doors show history
  BoardPageCost boardPages;         // last: the host board's pages, which poke nobody
  // On two mounts of a network volume: the CPU of its client processes together and of its
  // server, in % of one core, while the doors were idle and while the lines flowed.
  bool cluster = false;
  double clientsIdlePercent = 0, clientsLoadPercent = 0;
  double brickIdlePercent = 0, brickLoadPercent = 0;
  std::vector<std::string> faults;
  bool measured = false;
};

// Starts `nodes` doors on a fresh board, measures them and ends them again.
RunResult MeasureNodes(const Options& options, int nodes);

}  // namespace parly::bench
