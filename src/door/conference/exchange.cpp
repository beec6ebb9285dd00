#include "door/conference/exchange.h"

#include <algorithm>

#include "door/conference/exchange_format.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"

namespace parly::door::conference {

using platform::ShareMode;

Exchange::Exchange(std::string semaphoreDir, std::string node, platform::Clock& clock)
    : dir_(std::move(semaphoreDir)), node_(std::move(node)), clock_(clock) {}

namespace {

// One try of one delivery: true when it is in, false when another door held the file.
bool TryDelivery(const std::string& path, const Delivery& d) {
  try {
    platform::AppendLines(path, d.lines, ShareMode::kExclusive);
    return true;
  } catch (const platform::FileError& e) {
    if (e.code() != platform::DosError::kPermissionDenied) throw;
    return false;
  }
}

}  // namespace

BroadcastResult Exchange::Broadcast(const std::vector<Delivery>& deliveries) {
  BroadcastResult result;
  std::vector<const Delivery*> held;
  std::vector<std::pair<size_t, Undelivered>> failed;  // with their place, to keep the order
  auto attempt = [&](const Delivery& d, size_t at) {
    try {
      // Every append takes the exclusive lock: a receiver that has taken its file over reads it
      // only when no append is still being made to it.
      if (TryDelivery(Path(d.fileName), d)) {
        ++result.delivered;
        return true;
      }
      return false;
    } catch (const platform::FileError& e) {
      failed.push_back({at, {d.recipient, d.fileName, false, e.osError(), e.what()}});
      return true;
    }
  };
  for (size_t i = 0; i < deliveries.size(); ++i) {
    if (!attempt(deliveries[i], i)) held.push_back(&deliveries[i]);
  }
  // The first round again is at once: most often the holder was a receiver taking its file
  // over, and the path already names a fresh file. Later rounds wait longer, up to the step.
  int waited = 0;
  for (int pause = 0; !held.empty() && waited < kHeldRetryMilliseconds;
       pause = std::min(std::max(1, pause * 2), kHeldRetryStepMilliseconds)) {
    if (pause > 0) clock_.Sleep(std::chrono::milliseconds(pause));
    waited += std::max(pause, 1);
    std::vector<const Delivery*> still;
    for (const Delivery* d : held) {
      if (!attempt(*d, static_cast<size_t>(d - deliveries.data()))) still.push_back(d);
    }
    held = std::move(still);
  }
  for (const Delivery* d : held)
    failed.push_back(
        {static_cast<size_t>(d - deliveries.data()), {d->recipient, d->fileName, true, 0, {}}});
  std::stable_sort(failed.begin(), failed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& f : failed) result.undelivered.push_back(std::move(f.second));
  return result;
}

void Exchange::LookForOwnFiles() {
  ownFiles_ = platform::ListDirectory(dir_);
  if (!ownFiles_) return;
  std::vector<std::string> own;
  for (const std::string& name : *ownFiles_) {
    if (ConcernsNode(name, node_)) own.push_back(platform::AsciiUpper(name));
  }
  ownFiles_ = std::move(own);
}

bool Exchange::OwnFileMayBeThere(std::string_view fileName) const {
  return !ownFiles_ || std::find(ownFiles_->begin(), ownFiles_->end(),
                                 platform::AsciiUpper(fileName)) != ownFiles_->end();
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
