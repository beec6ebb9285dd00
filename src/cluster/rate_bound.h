// SPDX-License-Identifier: BSD-2-Clause
// How many datagrams a looker takes: so many a second, and a burst of so many at once. What comes
// beyond is dropped unread, so a flood costs the machine the reading and nothing more.
#pragma once

#include <algorithm>
#include <chrono>

#include "platform/clock.h"

namespace parly::cluster {

class RateBound {
 public:
  RateBound(double perSecond, double burst) : perSecond_(perSecond), burst_(burst), left_(burst) {}

  // Whether one more may be taken at `now`.
  bool Take(platform::MonotonicTime now) {
    if (started_) {
      const std::chrono::duration<double> since = now - last_;
      left_ = std::min(burst_, left_ + std::max(since.count(), 0.0) * perSecond_);
    }
    started_ = true;
    last_ = now;
    if (left_ < 1) return false;
    left_ -= 1;
    return true;
  }

 private:
  double perSecond_;
  double burst_;
  double left_;
  bool started_ = false;
  platform::MonotonicTime last_{};
};

}  // namespace parly::cluster
