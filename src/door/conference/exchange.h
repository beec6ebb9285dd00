// The exchange between nodes over the file layer: appending to other nodes' files, to one or many
// at a time, and taking this node's own files over to read them. Nothing here is shown to the
// caller; what could not be delivered comes back to the caller's side to tell.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_error.h"

namespace parly::door::conference {

// Lines for one node's file.
struct Delivery {
  int node = 0;
  std::string recipient;  // the caller there, as the caller who sends is told
  std::string fileName;
  std::vector<std::string> lines;
};

// A delivery that did not reach its file, and why.
struct Undelivered {
  std::string recipient;
  std::string fileName;
  bool held = false;   // another door held the file all the time there was
  int osError = 0;     // otherwise what the file system said (ENOSPC, EROFS, ...)
  std::string reason;  // the failure as the file layer put it
};

struct BroadcastResult {
  int delivered = 0;
  std::vector<Undelivered> undelivered;  // in the order of the deliveries
};

// How long a broadcast keeps trying the files other doors hold, all of them together.
constexpr int kHeldRetryMilliseconds = 2000;
constexpr int kHeldRetryStepMilliseconds = 20;  // the longest pause between two rounds

class Exchange {
 public:
  // `semaphoreDir` is held with its trailing backslash; `node` is this node's number text.
  Exchange(std::string semaphoreDir, std::string node, platform::Clock& clock);

  std::string Path(std::string_view fileName) const { return dir_ + std::string(fileName); }

  // Every delivery, each appended under the exclusive lock. Each file is tried once in order;
  // the files another door held are tried again in rounds until all are in or the retry time is
  // over, so k held files cost the sender that time once, not k times. A file the file system
  // refuses (full, read-only, gone) is told back and the others go on.
  BroadcastResult Broadcast(const std::vector<Delivery>& deliveries);

  // One look at the directory at the start of a poll tells which of this node's files are
  // there; a missing file is then missing without a look-up of its own.
  void LookForOwnFiles();
  bool OwnFileMayBeThere(std::string_view fileName) const;
  // Takes an own file over under its private name and reads it. Throws the file layer's error
  // when there is nothing to read (file not found) or a sender still holds it.
  std::vector<std::string> TakeOver(const std::string& fileName);

 private:
  std::string dir_;
  std::string node_;
  platform::Clock& clock_;
  // This node's files (upper-cased) that the last look found, or nullopt when the directory
  // could not be read: every file is then tried as it comes.
  std::optional<std::vector<std::string>> ownFiles_;
  // Files whose taken-over copy may still wait to be read: at first, one left by an earlier
  // call; later, one a sender still held when it was taken.
  std::map<std::string, bool> takenWaiting_;
};

}  // namespace parly::door::conference
