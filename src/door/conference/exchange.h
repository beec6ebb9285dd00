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

namespace parly::door::conference {

// Lines for one node's file.
struct Delivery {
  std::string fileName;
  std::vector<std::string> lines;
};

struct BroadcastResult {
  int delivered = 0;
  std::vector<std::string> held;  // the files another door held throughout, in order
};

class Exchange {
 public:
  // `semaphoreDir` is held with its trailing backslash; `node` is this node's number text.
  Exchange(std::string semaphoreDir, std::string node, platform::Clock& clock);

  std::string Path(std::string_view fileName) const { return dir_ + std::string(fileName); }

  // Appends to another node's file under the exclusive lock, retrying while that node's door
  // holds it. False when it was held throughout; every other failure is thrown.
  bool Deliver(std::string_view fileName, const std::vector<std::string>& lines);
  // Every delivery in order.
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
