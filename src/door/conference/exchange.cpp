#include "door/conference/exchange.h"

#include <algorithm>

#include "door/conference/exchange_format.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"
#include "platform/parse_decimal.h"

namespace parly::door::conference {

using platform::ShareMode;

Exchange::Exchange(std::string semaphoreDir, std::string node, platform::Clock& clock,
                   ExchangeSettings settings)
    : dir_(std::move(semaphoreDir)), node_(std::move(node)), clock_(clock), settings_(settings) {
  try {
    linuxDir_ = platform::ResolvePath(dir_);
  } catch (const platform::FileError&) {
    // A directory that cannot be resolved fails at each use, with its own message.
  }
  if (!linuxDir_.empty() && linuxDir_.back() != '/') linuxDir_ += '/';
  if (settings_.wakeups && !linuxDir_.empty()) {
    identity_ = platform::IdentityOf(linuxDir_);
    if (identity_) {
      if (std::optional<int> own = platform::ParseDecimal<int>(node_))
        endpoint_ = platform::WakeEndpoint::Listen(platform::WakeEndpointName(*identity_, *own));
    }
  }
}

platform::FilePath Exchange::Path(std::string_view fileName) const {
  const std::string shown = dir_ + std::string(fileName);
  if (linuxDir_.empty()) return platform::FilePath(shown);
  return platform::FilePath::Exact(shown, linuxDir_ + RealName(fileName));
}

std::string Exchange::RealName(std::string_view fileName) const {
  auto found = names_.find(platform::AsciiUpper(fileName));
  return found != names_.end() ? found->second : std::string(fileName);
}

void Exchange::Poke(int node, std::string_view fileName) {
  if (identity_) poker_.Poke(platform::WakeEndpointName(*identity_, node), fileName);
}

namespace {

// One try of one delivery: true when it is in, false when another door held the file.
bool TryDelivery(const platform::FilePath& path, const Delivery& d) {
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
        Poke(d.node, d.fileName);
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
  retrySoon_ = false;
  std::vector<std::string> poked;
  if (endpoint_) poked = endpoint_->Take();
  const auto now = std::chrono::steady_clock::now();
  if (!listedAt_ || now - *listedAt_ >= settings_.listingLife) {
    listedAt_ = now;
    const platform::FilePath dir =
        linuxDir_.empty() ? platform::FilePath(dir_) : platform::FilePath::Exact(dir_, linuxDir_);
    // A name that came or went changes the directory's stamp; one look at the stamp then spares
    // reading the names. A listing made while the stamp was only a few seconds old may miss a
    // second change in the same tick of a coarse clock, so its stamp is not trusted.
    const std::optional<platform::DirectoryStamp> stamp = platform::StampOf(dir);
    if (stamp && listedStamp_ && *stamp == *listedStamp_ && own_) {
      for (const std::string& name : poked) {
        if (ConcernsNode(name, node_)) own_->insert(platform::AsciiUpper(name));
      }
      return;
    }
    const auto wall = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const bool settled = stamp && wall.count() - stamp->seconds > kRacyStampSeconds;
    listedStamp_ = settled ? stamp : std::nullopt;
    std::optional<std::vector<std::string>> listed = platform::ListDirectory(dir);
    if (!listed) {
      own_.reset();
      return;
    }
    names_.clear();
    own_.emplace();
    for (const std::string& name : *listed) {
      const std::string upper = platform::AsciiUpper(name);
      // Only names not written as the system writes them need remembering.
      if (upper != name) names_[upper] = name;
      if (ConcernsNode(name, node_)) own_->insert(upper);
    }
    return;
  }
  // The last look still holds; what other doors woke this one for is there since.
  for (const std::string& name : poked) {
    if (own_ && ConcernsNode(name, node_)) own_->insert(platform::AsciiUpper(name));
  }
}

bool Exchange::OwnFileMayBeThere(std::string_view fileName) const {
  return !own_ || own_->contains(platform::AsciiUpper(fileName));
}

void Exchange::Forget(std::string_view fileName) {
  if (own_) own_->erase(platform::AsciiUpper(fileName));
}

void Exchange::ReadTaken(const std::string& takenName, TakenLines& into) {
  const platform::FilePath taken = Path(takenName);
  // The reader's lock waits for a sender that locked the file before it was taken; the file is
  // deleted before the lock goes, so a sender that locks after the read finds it gone and makes
  // a fresh one.
  platform::TextReader reader(taken, ShareMode::kCompatibility, kBacklogBytes);
  while (std::optional<std::string> l = reader.ReadLine()) {
    if (into.lines.size() == kBacklogLines) {
      into.cut = true;
      break;
    }
    into.lines.push_back(std::move(*l));
  }
  if (reader.cut()) into.cut = true;
  platform::DeleteFile(taken);
  Forget(takenName);
}

bool Exchange::TakeFresh(const std::string& fileName, const std::string& takenName) {
  const platform::FilePath path = Path(fileName);
  try {
    // An empty file was made a moment ago by a sender that has not written to it yet. Taking it
    // now would send that sender round to make another, which the next poll could take again,
    // and a sender goes round only so often. It counts as not there until its lines are in;
    // the sender wakes this door when they are.
    if (platform::DosFile::Open(path, platform::OpenFor::kInput, ShareMode::kDenyNone).Size() == 0)
      return false;
    platform::RenameFile(path, Path(takenName));
  } catch (const platform::FileError& e) {
    if (e.code() != platform::DosError::kFileNotFound) throw;
    Forget(fileName);
    return false;
  }
  Forget(fileName);
  return true;
}

std::optional<TakenLines> Exchange::TakeOver(const std::string& fileName) {
  // The file is renamed to a private name before it is read, so that an append racing with this
  // poll lands either in the taken file (read now) or in a fresh one (read next).
  const std::string takenName = TakenOverName(RealName(fileName));
  TakenLines taken;
  if (takenWaiting_.contains(fileName)) {
    try {
      ReadTaken(takenName, taken);
      takenWaiting_.erase(fileName);
    } catch (const platform::FileError& e) {
      if (e.code() != platform::DosError::kFileNotFound) {
        if (e.code() == platform::DosError::kPermissionDenied) retrySoon_ = true;
        throw;
      }
      takenWaiting_.erase(fileName);
    }
  }
  // With a waiting copy read, the fresh file is looked at in the same poll.
  if (OwnFileMayBeThere(fileName) && TakeFresh(fileName, takenName)) {
    try {
      ReadTaken(takenName, taken);
    } catch (const platform::FileError& e) {
      if (e.code() != platform::DosError::kPermissionDenied) throw;
      // A sender still holds it: it is read at the next poll, which comes soon.
      takenWaiting_.insert(fileName);
      retrySoon_ = true;
      if (taken.lines.empty()) throw;
    }
  }
  if (taken.lines.empty() && !taken.cut) return std::nullopt;
  return taken;
}

}  // namespace parly::door::conference
