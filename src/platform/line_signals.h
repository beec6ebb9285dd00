// The door's names for its signals, kept for the door's includes: everything lives in
// process_signals.h, the one owner of the signal handlers.
#pragma once

#include "platform/process_signals.h"

namespace parly::platform {

// The door's signals: SIGHUP and SIGTERM noted, the call ended in order.
inline void InstallLineSignals() {
  InstallSignals(EndSignals::kEndCall);
}

}  // namespace parly::platform
