// SPDX-License-Identifier: BSD-2-Clause
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "option_values.h"

namespace parly::bench {

namespace {

// Doors on two mounts: the latency within a mount and across, and what the file system's own
// processes cost beside the doors.
void PrintClusterTable(const std::vector<RunResult>& results) {
  std::printf(
      "\nHalf the doors on each of two mounts of one volume (N doors: N/2 a machine). An idle "
      "door with its share of the client, in %% of one core: the door's own idle CPU plus the "
      "clients' idle CPU divided among the N doors.\n\n"
      "| N | same-mount copies | same-mount p50 ms | same-mount p99 ms | same-mount max ms | "
      "cross-mount copies | cross-mount p50 ms | cross-mount p99 ms | cross-mount max ms | lost | "
      "duplicated | idle %% core/door | with its client share | clients idle %% core | brick idle "
      "%% core | clients load %% core | brick load %% core |\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const RunResult& r : results) {
    if (!r.measured) continue;
    const DeliverySummary& d = r.deliveries;
    const double idleDoor = r.idleCpuPerMinute / 60.0 * 100.0;
    std::printf(
        "| %d | %lld | %s | %s | %s | %lld | %s | %s | %s | %lld | %lld | %s | %s | %s | %s | %s "
        "| %s |\n",
        r.nodes, static_cast<long long>(d.sameMachine.copies),
        Fixed(d.sameMachine.p50Ms, 1).c_str(), Fixed(d.sameMachine.p99Ms, 1).c_str(),
        Fixed(d.sameMachine.maxMs, 1).c_str(), static_cast<long long>(d.otherMachine.copies),
        Fixed(d.otherMachine.p50Ms, 1).c_str(), Fixed(d.otherMachine.p99Ms, 1).c_str(),
        Fixed(d.otherMachine.maxMs, 1).c_str(), static_cast<long long>(d.lost),
        static_cast<long long>(d.duplicated), Fixed(idleDoor, 3).c_str(),
        Fixed(idleDoor + r.clientsIdlePercent / r.nodes, 3).c_str(),
        Fixed(r.clientsIdlePercent, 2).c_str(), Fixed(r.brickIdlePercent, 2).c_str(),
        Fixed(r.clientsLoadPercent, 1).c_str(), Fixed(r.brickLoadPercent, 1).c_str());
  }
  std::printf(
      "\nGoals at PARLY_POLL_MS=100, four doors, two per mount: cross-mount p99 150 ms, "
      "same-mount p99 15 ms, nothing lost or duplicated, an idle door with its client share "
      "under 0.3%% of one core.\n");
}

// The split screen's input row as one caller edited it alone.
void PrintKeystrokeTable(const std::vector<RunResult>& results) {
  std::printf(
      "\nThe input row: node 1 alone types letters past the row's width, Backspaces, Ctrl-U and "
      "the up arrow; the bytes its terminal received for each key.\n\n"
      "| N | key | keys | mean bytes/key | max bytes/key |\n"
      "|---:|:---|---:|---:|---:|\n");
  for (const RunResult& r : results) {
    const KeystrokeCost& k = r.keystrokes;
    if (!k.measured) continue;
    auto row = [&r](const std::string& kind, int keys, int64_t bytes, int64_t maxBytes) {
      std::printf("| %d | %s | %d | %s | %lld |\n", r.nodes, kind.c_str(), keys,
                  Fixed(static_cast<double>(bytes) / keys, 1).c_str(),
                  static_cast<long long>(maxBytes));
    };
    for (const KeyKindCost& kind : k.kinds) row(kind.kind, kind.keys, kind.bytes, kind.maxBytes);
    row("every key", k.keys, k.bytes, k.maxBytes);
  }
  std::printf("\nGoal: redrawing the input row costs under 100 bytes a keystroke.\n");
}

// Node 1 entering anew after the lines, with the main channel's history to show.
void PrintHistoryEntryTable(const std::vector<RunResult>& results, const Options& options) {
  std::printf(
      "\nEntering with history (PARLY_HISTORY %s): node 1 ends and enters again after the lines; "
      "from its Enter at the opening screen to the last history line on its terminal.\n\n"
      "| N | joins | min ms | median ms | max ms |\n"
      "|---:|---:|---:|---:|---:|\n",
      options.history < 0 ? "the door's default" : std::to_string(options.history).c_str());
  for (const RunResult& r : results) {
    if (!r.historyEntry.measured) continue;
    std::vector<double> ms = r.historyEntry.ms;
    std::sort(ms.begin(), ms.end());
    std::printf("| %d | %zu | %s | %s | %s |\n", r.nodes, ms.size(), Fixed(ms.front(), 2).c_str(),
                Fixed(ms[ms.size() / 2], 2).c_str(), Fixed(ms.back(), 2).c_str());
  }
  std::printf("\nGoal: the history shown within 20 ms of Enter.\n");
}

// The host board's pages, which poke nobody: the doors have to find them by looking.
void PrintBoardPageTable(const std::vector<RunResult>& results, const Options& options) {
  const bool cluster = !options.mounts.empty();
  std::printf(
      "\nBoard pages: the host board appends a user page to every door's NODE<n>.RA once a round, "
      "%d rounds, poking nobody%s; from the append to the page on the door's terminal. The first "
      "goes to a board that has seen no such writer yet; a page not shown within 10 s is lost.\n\n"
      "| N | pages | board pages: first ms | rest of round 1: p50 ms | max ms | later pages | "
      "board pages: later p50 ms | later p99 ms | later max ms | lost |%s\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|%s\n",
      options.boardPages, cluster ? " (every other round through the other machine's mount)" : "",
      cluster ? " later across mounts | across p50 ms | across p99 ms | across max ms |" : "",
      cluster ? "---:|---:|---:|---:|" : "");
  for (const RunResult& r : results) {
    const BoardPageCost& b = r.boardPages;
    if (!b.measured) continue;
    std::printf("| %d | %lld | %s | %s | %s | %lld | %s | %s | %s | %lld |", r.nodes,
                static_cast<long long>(b.pages),
                b.firstMs < 0 ? "not shown" : Fixed(b.firstMs, 1).c_str(),
                Fixed(b.firstRound.p50Ms, 1).c_str(), Fixed(b.firstRound.maxMs, 1).c_str(),
                static_cast<long long>(b.later.copies), Fixed(b.later.p50Ms, 1).c_str(),
                Fixed(b.later.p99Ms, 1).c_str(), Fixed(b.later.maxMs, 1).c_str(),
                static_cast<long long>(b.lost));
    if (cluster) {
      const DeliverySummary::Spread& x = b.laterCross;
      std::printf(" %lld | %s | %s | %s |", static_cast<long long>(x.copies),
                  Fixed(x.p50Ms, 1).c_str(), Fixed(x.p99Ms, 1).c_str(), Fixed(x.maxMs, 1).c_str());
    }
    std::printf("\n");
  }
  std::printf(
      "\nGoals: the first page within about 1 s, the later ones within PARLY_POLL_MS, none "
      "lost. The rest of the first round comes while the doors learn of the writer: each within "
      "about 1 s.\n");
}

}  // namespace

void PrintTable(const std::vector<RunResult>& results, const Options& options) {
  std::printf(
      "\nEach caller enters a line every %d ms for %d s; idle CPU over %d s. %s\n\n"
      "| N | lines sent | deliveries | deliveries/s | p50 ms | p99 ms | max ms | "
      "fan-out p50 ms | fan-out p99 ms | lost | "
      "duplicated | stray | order kept | max send lag ms | idle CPU s/door/min (max) | "
      "idle %% core | idle wake-ups/s | load %% core/door | load wake-ups/s/door |\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|:---:|---:|---:|---:|---:|---:|"
      "---:|\n",
      options.intervalMs, options.loadSeconds, options.idleSeconds,
      !options.split   ? "The line screen: incoming lines wait while a caller types."
      : options.typing ? "The split screen, every caller typing a line it never sends between "
                         "its lines."
                       : "The split screen, nobody typing between lines.");
  for (const RunResult& r : results) {
    if (!r.measured) {
      std::printf("| %d | not measured |||||||||||||||||| \n", r.nodes);
      continue;
    }
    const DeliverySummary& d = r.deliveries;
    std::printf(
        "| %d | %lld | %lld | %s | %s | %s | %s | %s | %s | %lld | %lld | %lld | %s | %s | %s (%s) "
        "| "
        "%s | %s | %s | %s |\n",
        r.nodes, static_cast<long long>(d.linesSent), static_cast<long long>(d.delivered),
        Fixed(d.deliveriesPerSecond, 0).c_str(), Fixed(d.p50Ms, 2).c_str(),
        Fixed(d.p99Ms, 2).c_str(), Fixed(d.maxMs, 2).c_str(), Fixed(d.fanOutP50Ms, 2).c_str(),
        Fixed(d.fanOutP99Ms, 2).c_str(), static_cast<long long>(d.lost),
        static_cast<long long>(d.duplicated), static_cast<long long>(d.stray),
        d.orderKept ? "yes" : "no", Fixed(r.maxSendLagMs, 1).c_str(),
        Fixed(r.idleCpuPerMinute, 3).c_str(), Fixed(r.idleCpuPerMinuteMax, 3).c_str(),
        Fixed(r.idleCpuPerMinute / 60.0 * 100.0, 3).c_str(),
        Fixed(r.idleWakeupsPerSecond, 1).c_str(), Fixed(r.loadCorePercent, 1).c_str(),
        Fixed(r.loadWakeupsPerSecond, 0).c_str());
  }
  std::printf(
      "\nGoals: nothing lost or duplicated and every sender's order kept; p99 at a line every 2 s "
      "per caller: 16 nodes 2 ms, 64 nodes 3 ms, 250 nodes 15 ms; 64 nodes at a line every "
      "200 ms: 10 ms; an idle door under 0.1%% of one core (0.06 CPU s per minute).\n");
  if (options.split) {
    std::printf(
        "On the split screen a typing caller sees an incoming line as soon as an idle one: p99 "
        "with --typing within 1 ms of a run without it.\n");
    PrintKeystrokeTable(results);
  }
  if (std::any_of(results.begin(), results.end(), [](const RunResult& r) { return r.cluster; }))
    PrintClusterTable(results);
  if (std::any_of(results.begin(), results.end(),
                  [](const RunResult& r) { return r.historyEntry.measured; }))
    PrintHistoryEntryTable(results, options);
  if (options.boardPages > 0) PrintBoardPageTable(results, options);
  for (const RunResult& r : results) {
    if (r.measured) {
      std::printf("- N=%d: the harness used %s%% of one core while the lines flowed\n", r.nodes,
                  Fixed(r.harnessCorePercent, 0).c_str());
    }
    if (r.unheard > 0) {
      std::printf("- N=%d: %lld times a sender was told nobody in the channel heard it\n", r.nodes,
                  static_cast<long long>(r.unheard));
    }
    for (const std::string& f : r.faults) std::printf("- N=%d: %s\n", r.nodes, f.c_str());
  }
}

}  // namespace parly::bench
