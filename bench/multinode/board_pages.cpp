// SPDX-License-Identifier: BSD-2-Clause
#include "board_pages.h"

#include <algorithm>

#include "door/core/locked_append.h"
#include "platform/clock.h"
#include "shared/node_ra.h"
#include "shared/text_ops.h"

namespace parly::bench {
namespace {

using std::chrono::milliseconds;

// Each door gets a page a round; a page not on its door's terminal this long after its append
// is lost.
constexpr milliseconds kRound{1500};
constexpr std::chrono::seconds kPageBound{10};
constexpr const char* kSenderName = "Board Sysop";
constexpr const char* kSenderNode = "0";

struct Page {
  int door = 0;
  int round = 0;
  Clock::time_point due{};
  Clock::time_point written{};
  bool isWritten = false;
  bool shown = false;
  bool crossMount = false;
  int64_t ns = 0;
  std::string message;  // names its door and round; no page's message is part of another's
};

std::vector<Page> Schedule(int doors, int rounds, Clock::time_point start) {
  std::vector<Page> pages;
  for (int r = 0; r < rounds; ++r) {
    for (int d = 0; d < doors; ++d) {
      Page p;
      p.door = d;
      p.round = r;
      p.due = start + r * kRound + d * kRound / doors;
      p.message =
          "board page n" + shared::NumText(d + 1) + "r" + shared::NumText(r) + " from the host";
      pages.push_back(std::move(p));
    }
  }
  return pages;
}

}  // namespace

BoardPageCost MeasureBoardPages(const std::vector<testing::PtyProgram*>& doors,
                                const PageTargets& targets, int rounds,
                                std::vector<std::string>& faults) {
  BoardPageCost cost;
  const int count = static_cast<int>(doors.size());
  std::vector<Page> pages = Schedule(count, rounds, Clock::now());
  std::vector<std::vector<size_t>> waiting(doors.size());  // [door]: written, not yet shown
  platform::SystemClock clock;
  size_t next = 0;
  Clock::time_point lastWritten = Clock::now();

  auto write = [&](Page& p) {
    const PageTarget target = targets(p.door, p.round);
    const std::string path = target.semaphores + shared::NodeRaName(shared::NumText(p.door + 1));
    const std::string where =
        "node " + std::to_string(p.door + 1) + ", round " + std::to_string(p.round) + ": ";
    try {
      if (!door::core::AppendLinesRetrying(
              clock, path, shared::UserPageLines(kSenderName, kSenderNode, p.message),
              platform::ShareMode::kExclusive)) {
        faults.push_back(where + path + " stayed held; the page was not written");
        return;
      }
    } catch (const platform::FileError& e) {
      faults.push_back(where + "cannot append to " + path + ": " + e.what());
      return;
    }
    p.written = lastWritten = Clock::now();
    p.isWritten = true;
    ++cost.pages;
    p.crossMount = target.crossMount;
    waiting[static_cast<size_t>(p.door)].push_back(static_cast<size_t>(&p - pages.data()));
  };
  auto onText = [&](int i, Clock::time_point at) {
    std::vector<size_t>& mine = waiting[static_cast<size_t>(i)];
    TakeLines(doors[static_cast<size_t>(i)]->text(), [&](const std::string& line) {
      for (auto it = mine.begin(); it != mine.end(); ++it) {
        Page& p = pages[*it];
        if (line.find(p.message) == std::string::npos) continue;
        p.shown = true;
        p.ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at - p.written).count();
        mine.erase(it);
        return;
      }
    });
  };
  auto anyWaiting = [&] {
    return std::any_of(waiting.begin(), waiting.end(), [](auto& w) { return !w.empty(); });
  };

  for (;;) {
    const auto now = Clock::now();
    while (next < pages.size() && pages[next].due <= now) write(pages[next++]);
    if (gStop) break;
    if (next == pages.size() && (!anyWaiting() || now >= lastWritten + kPageBound)) break;
    const auto until = next < pages.size() ? pages[next].due : lastWritten + kPageBound;
    PumpOnce(doors, until, onText);
  }

  std::vector<int64_t> firstRoundNs, laterNs, laterCrossNs;
  for (const Page& p : pages) {
    if (!p.isWritten) continue;
    if (!p.shown) {
      if (++cost.lost <= 5) {
        faults.push_back("board page \"" + p.message + "\" never showed on node " +
                         std::to_string(p.door + 1) + " within 10 s");
      }
      continue;
    }
    if (&p == &pages.front()) {
      cost.firstMs = static_cast<double>(p.ns) / 1e6;
    } else if (p.round == 0) {
      firstRoundNs.push_back(p.ns);
    } else {
      laterNs.push_back(p.ns);
      if (p.crossMount) laterCrossNs.push_back(p.ns);
    }
  }
  cost.firstRound = SpreadOf(std::move(firstRoundNs));
  cost.later = SpreadOf(std::move(laterNs));
  cost.laterCross = SpreadOf(std::move(laterCrossNs));
  cost.measured = !gStop;
  return cost;
}

}  // namespace parly::bench
