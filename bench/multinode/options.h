// SPDX-License-Identifier: BSD-2-Clause
// The load harness's command line.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace parly::bench {

struct Options {
  std::vector<int> nodes{2, 16, 64};
  int loadSeconds = 20;
  int idleSeconds = 20;
  int intervalMs = 200;
  std::string bin = PARLY_BENCH_BIN_DIR;
  std::string parent = "/tmp";
  std::string transcripts;  // a directory for what each terminal showed, when given
  // Two mounts of one network volume standing for two machines: half the doors on each, their
  // boards sharing a fresh directory of the volume. Empty: one board on one machine.
  std::vector<std::string> mounts;
  std::vector<pid_t> clients;  // the file system's client processes, whose CPU is reported
  pid_t brick = 0;             // the file system's server process, when given
  // The doors' screen (PARLY_SCREEN); on the split screen, callers may type between their lines.
  bool split = false;
  bool typing = false;
  // PARLY_HISTORY for the doors; below 0: the door's default. While it shows history, a caller
  // also enters anew after the lines, to time the history shown on entry.
  int history = -1;
  // Rounds of user pages the host board appends to every door's NODE<n>.RA after the rest,
  // poking nobody; 0: none.
  int boardPages = 0;
  bool help = false;
};

extern const char kUsage[];

// Throws HarnessError on an unknown option or a value that is no positive number.
// With --cluster and no --nodes, four doors. --typing wants --screen split.
Options ParseOptions(int argc, char** argv);

}  // namespace parly::bench
