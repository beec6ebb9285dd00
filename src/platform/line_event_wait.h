// The door's wait for something to do: input on the caller's line or the console, a change in the
// semaphore directory, a signal that ends the call, or the end of the timeout.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_wait.h"
#include "platform/unique_fd.h"

namespace parly::platform {

// Without PARLY_POLL_MS: how often a directory on a network file system is looked at.
constexpr std::chrono::milliseconds kDefaultPollInterval{100};

// True for file systems shared between machines (NFS, SMB/CIFS, FUSE such as GlusterFS, Ceph,
// 9P, AFS, Coda, Lustre, GFS2, OCFS2), where inotify does not see what other machines write.
bool IsNetworkFileSystem(int64_t statfsType);

// PARLY_POLL_MS: whole milliseconds 1..60000; anything else (or nothing) is the default.
std::chrono::milliseconds PollIntervalSetting(const std::optional<std::string>& text);

enum class WakeReason {
  kTimeout,    // nothing happened
  kInput,      // a registered descriptor is readable or hung up
  kDirectory,  // something in the watched directory changed
  kSignal,     // SIGHUP or SIGTERM arrived
};

class SystemEventWait final : public EventWait {
 public:
  // `pollInterval`: how often a directory that cannot be watched reliably is looked at.
  explicit SystemEventWait(std::chrono::milliseconds pollInterval = kDefaultPollInterval)
      : pollInterval_(pollInterval) {}
  SystemEventWait(const SystemEventWait&) = delete;
  SystemEventWait& operator=(const SystemEventWait&) = delete;

  // A descriptor to wake on (the caller's line, the console). One that hangs up wakes the wait
  // once and is then left out, so that a dead line cannot keep the door awake.
  void AddFd(int fd);
  // Watches a directory (a Linux path) for new, renamed, written or removed files; replaces an
  // earlier watch. On a network file system, or where no watch can be set, waits also end after
  // the poll interval. With `relevant`, a wait ends only when a file it accepts has been written
  // and closed, or moved in: many doors share one directory, and each wants only its own files,
  // once they are complete.
  void WatchDirectory(const std::string& linuxDir,
                      std::function<bool(std::string_view name)> relevant = nullptr);

  void Wait(std::chrono::milliseconds timeout) override { WaitForEvent(timeout); }
  WakeReason WaitForEvent(std::chrono::milliseconds timeout);

  // Whether waits end at the poll interval because the directory cannot be watched reliably.
  bool directoryPolled() const { return polled_; }
  std::chrono::milliseconds pollInterval() const { return pollInterval_; }

 private:
  WakeReason WaitOnce(std::chrono::milliseconds timeout);
  // Reads the waiting directory events; true when one of them matters.
  bool TakeDirectoryEvents();

  std::vector<int> fds_;
  UniqueFd inotify_;
  std::function<bool(std::string_view)> relevant_;
  bool ignoredChange_ = false;  // the last wait saw only changes that did not matter
  bool polled_ = false;
  std::chrono::milliseconds pollInterval_;
};

}  // namespace parly::platform
