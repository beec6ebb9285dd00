// Giving up the time slice: a blocking wait on the caller's line, the console and the semaphore
// directory, with a timeout so that clocks and network file systems are still served.
#pragma once

#include <chrono>

namespace parly::platform {

class EventWait {
 public:
  virtual ~EventWait() = default;
  // Returns when an input may be ready, the watched directory changed, or the timeout passed.
  virtual void Wait(std::chrono::milliseconds timeout) = 0;
};

}  // namespace parly::platform
