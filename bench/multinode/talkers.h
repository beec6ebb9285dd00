// The callers' side of a load run: each door types its next line when due, one line every
// interval, starting evenly spread over the first interval, and presses Enter once the door has
// echoed it; every Enter goes into the ledger.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "delivery_ledger.h"
#include "door_terminals.h"

namespace parly::bench {

class Talkers {
 public:
  // Door i is the ledger's caller i; `label` names it in a fault.
  Talkers(std::vector<testing::PtyProgram*> doors, DeliveryLedger& ledger,
          std::chrono::milliseconds interval, std::function<std::string(int)> label);

  // A stretch of talking from `start` to `end` (another may follow later).
  void Begin(Clock::time_point start, Clock::time_point end);
  // Types each line that is due and enters each whose echo is overdue (a fault); the moment to
  // be called again at the latest.
  Clock::time_point Step(Clock::time_point now, std::vector<std::string>& faults);
  // Door i showed text: its typed line is entered once the echo is there.
  void Shown(int i);
  // A line is typed and not yet entered.
  bool typing() const;
  // Enter behind its schedule, worst case.
  double maxSendLagMs() const { return maxSendLagMs_; }

 private:
  struct Sender {
    Clock::time_point due;
    bool typed = false;  // the line's text is typed, its Enter not yet
    Clock::time_point typedAt;
    std::string line;
    int first = 0;  // the ledger's count of its lines when this stretch began
  };
  void Schedule(int i);
  void Enter(int i);

  std::vector<testing::PtyProgram*> doors_;
  DeliveryLedger& ledger_;
  std::chrono::milliseconds interval_;
  std::function<std::string(int)> label_;
  std::vector<Sender> senders_;
  Clock::time_point start_{}, end_{};
  double maxSendLagMs_ = 0;
};

}  // namespace parly::bench
