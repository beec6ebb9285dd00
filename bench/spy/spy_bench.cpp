// The spy's benchmark: two real doors on pseudo-terminals on one board, spies attached to node
// 1's socket through the spy library's own connection. Reports how long an attach takes to hold
// the whole screen, a spy's key to the caller's screen, the caller's output latency with no spy,
// a reading spy and a spy that never reads, and the door's idle CPU with and without a spy.
#include <signal.h>

#include <cstdio>
#include <exception>

#include "door_terminals.h"
#include "host_board.h"
#include "spy_options.h"
#include "spy_report.h"
#include "spy_run.h"

namespace parly::bench {
namespace {

void OnStopSignal(int) {
  gStop = 1;
}

int Main(int argc, char** argv) {
  try {
    const SpyOptions options = ParseSpyOptions(argc, argv);
    if (options.help) {
      std::fputs(kSpyUsage, stdout);
      return 0;
    }
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    std::fprintf(stderr, "%d attaches, %d keys, 3 x %d s of lines, %d idle seconds x %d...\n",
                 options.attaches, options.keys, options.lineSeconds, options.idleSeconds,
                 options.baselineBin.empty() ? 2 : 3);
    const SpyResult result = MeasureSpy(options);
    PrintSpyTables(result, options);
    return gStop ? 130 : 0;
  } catch (const HarnessError& e) {
    std::fprintf(stderr, "parly_spy_bench: %s\n", e.message.c_str());
    return 2;
  } catch (const std::exception& e) {  // a board file, no pseudo-terminal, or no door on a socket
    std::fprintf(stderr, "parly_spy_bench: %s\n", e.what());
    return 2;
  }
}

}  // namespace
}  // namespace parly::bench

int main(int argc, char** argv) {
  return parly::bench::Main(argc, argv);
}
