#include "report.h"

#include <cstdio>
#include <string>

namespace parly::bench {

namespace {

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

void PrintTable(const std::vector<RunResult>& results, const Options& options) {
  std::printf(
      "\nEach caller enters a line every %d ms for %d s; idle CPU over %d s.\n\n"
      "| N | lines sent | deliveries | deliveries/s | p50 ms | p99 ms | max ms | "
      "fan-out p50 ms | fan-out p99 ms | lost | "
      "duplicated | stray | order kept | max send lag ms | idle CPU s/door/min (max) | "
      "idle %% core | idle wake-ups/s | load %% core/door | load wake-ups/s/door |\n"
      "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|:---:|---:|---:|---:|---:|---:|"
      "---:|\n",
      options.intervalMs, options.loadSeconds, options.idleSeconds);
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
