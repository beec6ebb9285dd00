#include "platform/line_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/line_fd.h"

namespace parly::platform {

namespace {

// A signal handler can reach nothing but static storage.
volatile sig_atomic_t gHangup = 0;
volatile sig_atomic_t gTerminate = 0;
int gWakeRead = -1;
int gWakeWrite = -1;
bool gInstalled = false;

void OnSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGHUP) gHangup = 1;
  if (signal == SIGTERM) gTerminate = 1;
  if (gWakeWrite >= 0) {
    const char byte = 1;
    // A full pipe already wakes the waiter; the byte is not needed then.
    [[maybe_unused]] ssize_t n = ::write(gWakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

void InstallLineSignals() {
  if (gInstalled) return;
  gInstalled = true;
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep file work undisturbed; a wait is woken by the pipe instead.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGHUP, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  line_fd::IgnoreBrokenPipe();
}

bool HangupSignalled() {
  return gHangup != 0;
}
bool TerminateRequested() {
  return gTerminate != 0;
}

int LineSignalWakeFd() {
  return gWakeRead;
}

void DrainLineSignalWake() {
  if (gWakeRead < 0) return;
  char buf[64];
  while (::read(gWakeRead, buf, sizeof buf) > 0) {
  }
}

}  // namespace parly::platform
