#include "platform/line_event_wait.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/parse_decimal.h"
#include "platform/process_signals.h"

namespace parly::platform {

namespace {

// statfs f_type values of file systems shared between machines.
constexpr int64_t kNetworkFileSystems[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x65735546,  // FUSE (GlusterFS, sshfs, ...)
    0x00C36400,  // Ceph
    0x01021997,  // 9P
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x73757245,  // Coda
    0x0BD00BD0,  // Lustre
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
};

// A door that asks only for its own files wants them once they are complete: written and closed,
// or moved in whole. Files going away, and writes still under way, need nothing of it.
constexpr uint32_t kFinishedFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr uint32_t kDirectoryEvents =
    IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM;

}  // namespace

bool IsNetworkFileSystem(int64_t statfsType) {
  const int64_t type = statfsType & 0xFFFFFFFF;  // f_type is signed on some platforms
  return std::find(std::begin(kNetworkFileSystems), std::end(kNetworkFileSystems), type) !=
         std::end(kNetworkFileSystems);
}

std::chrono::milliseconds PollIntervalSetting(const std::optional<std::string>& text) {
  const std::optional<int> value = text ? ParseDecimal<int>(*text) : std::nullopt;
  if (!value || *value < 1 || *value > 60000) return kDefaultPollInterval;
  return std::chrono::milliseconds(*value);
}

void SystemEventWait::AddFd(int fd) {
  if (fd < 0 || std::find(fds_.begin(), fds_.end(), fd) != fds_.end()) return;
  fds_.push_back(fd);
}

void SystemEventWait::WatchDirectory(const std::string& linuxDir,
                                     std::function<bool(std::string_view)> relevant) {
  relevant_ = std::move(relevant);
  struct statfs fs {};
  polled_ = ::statfs(linuxDir.c_str(), &fs) != 0 || IsNetworkFileSystem(fs.f_type);
  // Even on a network file system the watch still sees this machine's own nodes at once.
  inotify_.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  const uint32_t events = relevant_ ? kFinishedFileEvents : kDirectoryEvents;
  if (inotify_.valid() && ::inotify_add_watch(inotify_.get(), linuxDir.c_str(), events) < 0) {
    inotify_.Reset();
  }
  if (!inotify_.valid()) polled_ = true;
}

bool SystemEventWait::TakeDirectoryEvents() {
  bool matters = false;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(inotify_.get(), buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
      // A lost queue says nothing of which files changed: it always matters.
      if (!relevant_ || (event->mask & IN_Q_OVERFLOW) != 0 ||
          (event->len > 0 && relevant_(std::string_view(event->name))))
        matters = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return matters;
}

WakeReason SystemEventWait::WaitForEvent(std::chrono::milliseconds timeout) {
  // Changes to other doors' files do not end the wait; it goes on for the rest of its time.
  const auto deadline = std::chrono::steady_clock::now() + std::max(timeout, {});
  for (;;) {
    const WakeReason reason = WaitOnce(timeout);
    if (reason != WakeReason::kTimeout || !ignoredChange_) return reason;
    timeout =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (timeout.count() <= 0) return WakeReason::kTimeout;
  }
}

WakeReason SystemEventWait::WaitOnce(std::chrono::milliseconds timeout) {
  ignoredChange_ = false;
  if (timeout.count() < 0) timeout = std::chrono::milliseconds(0);
  if (polled_) timeout = std::min(timeout, pollInterval_);
  const int timeoutMs = static_cast<int>(std::min<int64_t>(timeout.count(), INT_MAX));

  std::vector<pollfd> watched;
  const int wakeFd = SignalWakeFd();
  if (wakeFd >= 0) watched.push_back({wakeFd, POLLIN, 0});
  if (inotify_.valid()) watched.push_back({inotify_.get(), POLLIN, 0});
  const std::size_t firstInput = watched.size();
  for (int fd : fds_) watched.push_back({fd, POLLIN | POLLRDHUP, 0});

  const int n = ::poll(watched.data(), watched.size(), timeoutMs);
  if (n < 0) {
    // Interrupted: a signal handler ran. Anything else (a descriptor closed under us) is no event.
    if (errno != EINTR) return WakeReason::kTimeout;
    DrainSignalWake();
    return WakeReason::kSignal;
  }
  if (n == 0) return WakeReason::kTimeout;

  std::size_t i = 0;
  if (wakeFd >= 0) {
    if (watched[i].revents != 0) {
      DrainSignalWake();
      return WakeReason::kSignal;
    }
    ++i;
  }
  bool directoryChanged = false;
  if (inotify_.valid()) {
    if (watched[i].revents != 0) {
      directoryChanged = TakeDirectoryEvents();
      ignoredChange_ = !directoryChanged;
    }
    ++i;
  }
  bool input = false;
  for (std::size_t k = firstInput; k < watched.size(); ++k) {
    const short revents = watched[k].revents;
    if (revents == 0) continue;
    input = true;
    if (revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) {
      fds_.erase(std::find(fds_.begin(), fds_.end(), watched[k].fd));
    }
  }
  if (input) return WakeReason::kInput;
  return directoryChanged ? WakeReason::kDirectory : WakeReason::kTimeout;
}

}  // namespace parly::platform
