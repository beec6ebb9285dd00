// The signals that end a call: SIGHUP (the caller's line hung up) and SIGTERM (the system asks the
// door to finish), noted in flags the door polls; SIGPIPE is ignored so that a caller who has gone
// is a failed write. Each signal also wakes a waiting door.
#pragma once

namespace parly::platform {

// Installs the handlers once; later calls do nothing.
void InstallLineSignals();
bool HangupSignalled();
bool TerminateRequested();

// Readable after one of those signals arrived (-1 before InstallLineSignals), so that a wait that
// was about to sleep returns at once.
int LineSignalWakeFd();
// Takes what made the wake descriptor readable.
void DrainLineSignalWake();

}  // namespace parly::platform
