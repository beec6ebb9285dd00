// A clock for tests: it stands still until told to move (Sleep advances it), so calls spanning
// midnight need no waiting.
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace parly::platform {

class FakeClock : public Clock {
 public:
  explicit FakeClock(LocalDateTime start = {1995, 3, 4, 14, 5, 9, 0, 6});
  LocalDateTime Now() const override { return now_; }
  void Sleep(std::chrono::milliseconds duration) override { Advance(duration); }
  void Set(const LocalDateTime& when) { now_ = when; }
  // Moves forward, rolling over midnight into the next day (and month and year).
  void Advance(std::chrono::milliseconds duration);

 private:
  LocalDateTime now_;
};

}  // namespace parly::platform
