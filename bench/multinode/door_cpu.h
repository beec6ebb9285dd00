// What the kernel says a door has used: CPU time and the times it was put on a processor.
#pragma once

#include "support/pty_program.h"

namespace parly::bench {

// User plus system CPU time of the door so far (0 once it has been reaped).
double CpuSeconds(const testing::PtyProgram& door);
// Times the door was put on a processor so far (each wake-up counts); 0 where not known.
long ContextSwitches(const testing::PtyProgram& door);

}  // namespace parly::bench
