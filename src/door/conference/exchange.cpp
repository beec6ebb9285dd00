#include "door/conference/exchange.h"

#include <algorithm>

#include "door/conference/exchange_format.h"
#include "door/core/locked_append.h"
#include "platform/dos_file.h"

namespace parly::door::conference {

using platform::ShareMode;

Exchange::Exchange(std::string semaphoreDir, std::string node, platform::Clock& clock)
    : dir_(std::move(semaphoreDir)), node_(std::move(node)), clock_(clock) {}

bool Exchange::Deliver(std::string_view fileName, const std::vector<std::string>& lines) {
  // Every append takes the exclusive lock: a receiver that has taken its file over reads it
  // only when no append is still being made to it.
  return core::AppendLinesRetrying(clock_, Path(fileName), lines, ShareMode::kExclusive);
}

BroadcastResult Exchange::Broadcast(const std::vector<Delivery>& deliveries) {
  BroadcastResult result;
  for (const Delivery& d : deliveries) {
    if (Deliver(d.fileName, d.lines)) {
      ++result.delivered;
    } else {
      result.held.push_back(d.fileName);
    }
  }
  return result;
}

void Exchange::LookForOwnFiles() {
  ownFiles_ = platform::ListDirectory(dir_);
  if (!ownFiles_) return;
  std::vector<std::string> own;
  for (const std::string& name : *ownFiles_) {
    if (ConcernsNode(name, node_)) own.push_back(UpperCase(name));
  }
  ownFiles_ = std::move(own);
}

bool Exchange::OwnFileMayBeThere(std::string_view fileName) const {
  return !ownFiles_ ||
         std::find(ownFiles_->begin(), ownFiles_->end(), UpperCase(fileName)) != ownFiles_->end();
}

std::vector<std::string> Exchange::TakeOver(const std::string& fileName) {
  // The file is renamed to a private name before it is read, so that an append racing with this
  // poll lands either in the taken file (read now) or in a fresh one (read at the next poll).
  // A taken file that could not be read last time (a sender still held it) is read first.
  bool& takenWaiting = takenWaiting_.try_emplace(fileName, true).first->second;
  const std::string takenName = TakenOverName(fileName);
  const std::string taken = Path(takenName);
  if (takenWaiting && !OwnFileMayBeThere(takenName)) takenWaiting = false;
  if (!takenWaiting && !OwnFileMayBeThere(fileName))
    throw platform::FileError(platform::DosError::kFileNotFound, Path(fileName));
  if (!takenWaiting) {
    const std::string path = Path(fileName);
    // An empty file was made a moment ago by a sender that has not written to it yet. Taking it
    // now would send that sender round to make another, which the next poll could take again,
    // and a sender goes round only so often. It counts as not there until its lines are in;
    // their write wakes this door.
    if (platform::DosFile::Open(path, platform::OpenFor::kInput, ShareMode::kDenyNone).Size() == 0)
      throw platform::FileError(platform::DosError::kFileNotFound, path);
    platform::RenameFile(path, taken);
    takenWaiting = true;
  }
  platform::TextReader reader(taken, ShareMode::kCompatibility);
  std::vector<std::string> lines;
  while (std::optional<std::string> l = reader.ReadLine()) lines.push_back(std::move(*l));
  platform::DeleteFile(taken);
  takenWaiting = false;
  return lines;
}

}  // namespace parly::door::conference
