// SPDX-License-Identifier: BSD-2-Clause
// Waking one door when a file of its node changes, without a file in the shared directory and
// without waking anyone else: each door listens on a datagram socket in the abstract namespace,
// named from the semaphore directory's device and inode and the node number, and a door that
// appended to another node's file sends that node's socket the file's name. The files stay the
// truth: a poke that is lost, refused or sent to nobody costs time, never a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

namespace parly::platform {

// What tells one semaphore directory from another on this machine.
struct DirectoryIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
};

// The directory's identity; nullopt when it cannot be looked at.
std::optional<DirectoryIdentity> IdentityOf(const std::string& linuxDir);

// The endpoint's name for node `node` of the directory (without the abstract namespace's
// leading NUL byte).
std::string WakeEndpointName(const DirectoryIdentity& dir, int node);
// The name whose holder looks at the directory for all the doors of this machine: the kernel lets
// one process bind it and frees it when that process ends, so the role needs no file or clock.
std::string LookerName(const DirectoryIdentity& dir);
// The endpoint the looker listens on for news from the other doors of the machine: that one of
// them found lines no poke announced.
std::string LookerNewsName(const DirectoryIdentity& dir);

class WakeEndpoint {
 public:
  // Listens under `name`; nullopt when the name is taken (another door on the same node) or no
  // socket can be made.
  static std::optional<WakeEndpoint> Listen(const std::string& name);

  // Readable when a poke waits.
  int fd() const { return socket_.get(); }
  // The file names poked since the last call, in order; never waits.
  std::vector<std::string> Take();

 private:
  explicit WakeEndpoint(UniqueFd socket) : socket_(std::move(socket)) {}
  UniqueFd socket_;
};

// How many watchers may come between two serves of a held name's holder.
inline constexpr int kHeldNameQueue = 4096;

// Where a process stands towards a held name.
//
//   state       what it has                            invariant
//   kUnwatched  nothing of the name's                  no watch, no watchers, its socket unbound
//   kWatching   a connection to the holder (watchFd)   no watchers, its socket unbound; the watch
//                                                      may be hung up already (the holder went)
//   kHeld       the name, listening under it           no watch; the watchers it took (Serve...)
//
//   from        call                    when                              to
//   kUnwatched  TryToHold               the name is free                  kHeld
//   kUnwatched  TryToHold               a holder is there and takes us    kWatching (a new watch)
//   kUnwatched  TryToHold               a holder's queue is full          kUnwatched
//   kWatching   TryToHold               the holder is still there         kWatching (no new watch)
//   kWatching   TryToHold               the holder went                   as from kUnwatched
//   kWatching   DropWatchOfGoneHolder   the holder went                   kUnwatched
//   kHeld       Release                                                   kUnwatched
// Nothing else changes the state; Release outside kHeld and DropWatchOfGoneHolder outside
// kWatching change nothing.
enum class HoldState { kUnwatched, kWatching, kHeld };

// A name of the abstract namespace that one process at a time holds. The holder listens under it;
// every other process that tried for it connects and waits on that connection, which the kernel
// hangs up the moment the holder lets go or ends. So the name passes on at once, even from a
// process killed outright, and nobody tries for it while it is held. The holder takes the
// connections off its queue and keeps them (ServeWatchers): a watcher that went away would
// otherwise keep its place in the queue until the queue took nobody any more.
class HeldName {
 public:
  explicit HeldName(std::string name) : name_(std::move(name)) {}
  // True when the name is this process's, now or from before. Otherwise the holder is watched
  // (watchFd); a try while it is still there costs one look at the watch. A holder that cannot
  // be watched (its queue is full) leaves no watch: try again later.
  bool TryToHold();
  HoldState state() const { return state_; }
  // Readable once the holder let go; -1 when no holder is watched.
  int watchFd() const { return watch_.get(); }
  // Counts the watches made: a new one has a new number, even in the descriptor of the last.
  uint64_t watchesMade() const { return watchesMade_; }
  // Drops a watch whose holder let go, so that it wakes nobody until the next try.
  void DropWatchOfGoneHolder();
  // The holder's part, once in a while: takes the watchers that came into its own hands, and when
  // some came lets go of those that went away. Nothing while the name is not held.
  void ServeWatchers();
  // Frees the name for the next process that tries.
  void Release();

 private:
  // Connects to the holder; false when nobody holds the name or the holder cannot be watched.
  bool Watch();

  std::string name_;
  UniqueFd socket_;
  UniqueFd watch_;
  std::vector<UniqueFd> watchers_;  // the holder's ends of the watchers' connections
  uint64_t watchesMade_ = 0;
  HoldState state_ = HoldState::kUnwatched;
};

// Several descriptors behind one: readable while any of them is. Each stays in until it is closed.
class WakeSet {
 public:
  // nullopt when the kernel gives no such set.
  static std::optional<WakeSet> Make();
  int fd() const { return set_.get(); }
  // Adds `fd` to the set; one already in is left as it is.
  void Add(int fd);

 private:
  explicit WakeSet(UniqueFd set) : set_(std::move(set)) {}
  UniqueFd set_;
};

class WakePoker {
 public:
  WakePoker();
  // Sends `fileName` to the endpoint `name`. Nobody listening, a full queue or a failed socket
  // are no error: the reader finds the file at its next look anyway. False when nobody listens
  // under the name on this machine (the door is elsewhere, or keeps no endpoint).
  bool Poke(const std::string& name, std::string_view fileName);

 private:
  UniqueFd socket_;
};

}  // namespace parly::platform
