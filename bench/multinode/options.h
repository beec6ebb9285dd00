// The load harness's command line.
#pragma once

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
  bool help = false;
};

extern const char kUsage[];

// Throws HarnessError on an unknown option or a value that is no positive number.
Options ParseOptions(int argc, char** argv);

// The programs must be built before anything is started: HarnessError names the missing one.
void CheckPrograms(const Options& options);

}  // namespace parly::bench
