#include "door/conference/exchange/exchange.h"

#include <algorithm>
#include <utility>

#include "door/conference/exchange/exchange_format.h"
#include "door/core/locked_append.h"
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
  if (!linuxDir_.empty()) held_ = platform::DirectoryHandle::OpenOnNetwork(linuxDir_);
  if (settings_.wakeups && !linuxDir_.empty()) {
    identity_ = platform::IdentityOf(linuxDir_);
    if (identity_) {
      looker_.emplace(platform::LookerName(*identity_));
      if (std::optional<int> own = platform::ParseDecimal<int>(node_))
        endpoint_ = platform::WakeEndpoint::Listen(platform::WakeEndpointName(*identity_, *own));
      if (endpoint_) wakeSet_ = platform::WakeSet::Make();
      if (wakeSet_) wakeSet_->Add(endpoint_->fd());
    }
  }
}

platform::FilePath Exchange::Path(std::string_view fileName) const {
  const std::string shown = dir_ + std::string(fileName);
  if (linuxDir_.empty()) return platform::FilePath(shown);
  if (held_) return platform::FilePath::InDirectory(shown, held_, RealName(fileName));
  return platform::FilePath::Exact(shown, linuxDir_ + RealName(fileName));
}

std::string Exchange::RealName(std::string_view fileName) const {
  auto found = names_.find(platform::AsciiUpper(fileName));
  return found != names_.end() ? found->second : std::string(fileName);
}

void Exchange::Poke(int node, std::string_view fileName) {
  if (!identity_) return;
  // The name as written, which the door poked may have no listing to learn from.
  if (poker_.Poke(platform::WakeEndpointName(*identity_, node), RealName(fileName))) {
    unwoken_.erase(node);
  } else {
    unwoken_.insert(node);
  }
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
      failed.push_back({at, {d.recipient, d.fileName, false, e.osError(), e.what(), d.node}});
      return true;
    }
  };
  std::vector<size_t> order(deliveries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(),
                        [&](size_t i) { return !unwoken_.contains(deliveries[i].node); });
  for (size_t i : order) {
    if (!attempt(deliveries[i], i)) held.push_back(&deliveries[i]);
  }
  core::HeldRetry retry(clock_);
  while (!held.empty() && retry.Next()) {
    std::vector<const Delivery*> still;
    for (const Delivery* d : held) {
      if (!attempt(*d, static_cast<size_t>(d - deliveries.data()))) still.push_back(d);
    }
    held = std::move(still);
  }
  for (const Delivery* d : held)
    failed.push_back({static_cast<size_t>(d - deliveries.data()),
                      {d->recipient, d->fileName, true, 0, {}, d->node}});
  std::stable_sort(failed.begin(), failed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& f : failed) result.undelivered.push_back(std::move(f.second));
  return result;
}

void Exchange::TryToLook(platform::MonotonicTime now) {
  if (!looker_ || looker_->held()) return;
  // While the looker is watched its going wakes this door; only without a watch is the role
  // tried for now and then.
  if (looker_->watchFd() < 0 && triedLookerAt_ && now - *triedLookerAt_ < settings_.listingLife)
    return;
  triedLookerAt_ = now;
  looker_->TryToHold();
  if (wakeSet_ && looker_->watchFd() >= 0 && looker_->watchesMade() != watchesInSet_) {
    wakeSet_->Add(looker_->watchFd());
    watchesInSet_ = looker_->watchesMade();
  }
}

std::chrono::milliseconds Exchange::ListingLife() const {
  // A door nobody can poke looks for itself as often as the looker does.
  return IsLooker() || !endpoint_ ? settings_.listingLife : settings_.servedListingLife;
}

std::chrono::milliseconds Exchange::NextLookIn() const {
  if (!listedAt_ || !polledAt_) return std::chrono::milliseconds(0);
  const platform::MonotonicTime now = clock_.Monotonic();
  const auto left = [now](platform::MonotonicTime since, std::chrono::milliseconds life) {
    return std::max(life - std::chrono::duration_cast<std::chrono::milliseconds>(now - since),
                    std::chrono::milliseconds(0));
  };
  std::chrono::milliseconds next = left(*listedAt_, ListingLife());
  // A file kept emptied while lines come takes the next lines without a change to the directory
  // that the looker would see; and a door that cannot watch the looker tries for the role now
  // and then. Both are polls as often as the looker looks.
  if (!lastRead_.empty() || (looker_ && !IsLooker() && looker_->watchFd() < 0))
    next = std::min(next, left(*polledAt_, settings_.listingLife));
  return next;
}

void Exchange::KeepPokes() {
  if (!endpoint_) return;
  std::vector<std::string> poked = endpoint_->Take();
  kept_.insert(kept_.end(), poked.begin(), poked.end());
}

void Exchange::StandBy() {
  KeepPokes();
  if (looker_) looker_->DropWatchOfGoneHolder();
}

void Exchange::StopLooking() {
  if (looker_) looker_->Release();
  triedLookerAt_.reset();
  StandBy();
}

void Exchange::PollSkipped() {
  // The looker goes on looking for the machine's doors: handing the role on at every line typed
  // would cost each taker a listing of its own. What its look finds of its own is read later.
  if (IsLooker()) {
    LookForOwnFiles();
  } else {
    StandBy();
  }
}

void Exchange::Note(const std::string& name) {
  const std::string upper = platform::AsciiUpper(name);
  // Only names not written as the system writes them need remembering.
  if (upper != name) names_[upper] = name;
  if (own_ && ConcernsNode(name, node_)) own_->insert(upper);
}

void Exchange::LookForOwnFiles() {
  retrySoon_ = false;
  KeepPokes();
  const std::vector<std::string> poked = std::exchange(kept_, {});
  for (const std::string& name : poked)
    if (ConcernsNode(name, node_)) poked_.insert(platform::AsciiUpper(name));
  const platform::MonotonicTime now = clock_.Monotonic();
  polledAt_ = now;
  TryToLook(now);
  const std::chrono::milliseconds life = ListingLife();
  if (listedAt_ && now - *listedAt_ < life) {
    // The last look still holds; what other doors woke this one for is there since.
    for (const std::string& name : poked) Note(name);
    return;
  }
  listedAt_ = now;
  // Once a look the looker takes the doors that came to wait on it off its queue, so that doors
  // that went away never fill it.
  if (IsLooker()) looker_->ServeWatchers();
  const platform::FilePath dir = held_ ? platform::FilePath::InDirectory(dir_, held_, ".")
                                 : linuxDir_.empty() ? platform::FilePath(dir_)
                                                     : platform::FilePath::Exact(dir_, linuxDir_);
  // A name that came or went changes the directory's stamp; one look at the stamp then spares
  // reading the names. A listing made while the stamp was only a few seconds old may miss a
  // second change in the same tick of a coarse clock, so its stamp is not trusted.
  const std::optional<platform::DirectoryStamp> stamp = platform::StampOf(dir);
  if (stamp && listedStamp_ && *stamp == *listedStamp_ && own_) {
    for (const std::string& name : poked) Note(name);
    return;
  }
  const bool settled = stamp && clock_.EpochSeconds() - stamp->seconds > kRacyStampSeconds;
  listedStamp_ = settled ? stamp : std::nullopt;
  std::optional<std::vector<std::string>> listed = platform::ListDirectory(dir);
  if (!listed) {
    own_.reset();
    return;
  }
  names_.clear();
  own_.emplace();
  for (const std::string& name : *listed) Note(name);
  if (!IsLooker()) return;
  // The directory changed: every other door of this machine whose files are there is told, as a
  // writer that pokes would have told it. A door elsewhere is no listener here; that is harmless.
  for (const std::string& name : *listed) {
    const std::string_view node = NodeOfFile(name);
    if (node.empty() || node == node_) continue;
    if (std::optional<int> number = platform::ParseDecimal<int>(node)) Poke(*number, name);
  }
}

bool Exchange::OwnFileMayBeThere(std::string_view fileName) const {
  return !own_ || own_->contains(platform::AsciiUpper(fileName));
}

void Exchange::Forget(std::string_view fileName) {
  const std::string upper = platform::AsciiUpper(fileName);
  if (own_) own_->erase(upper);
  poked_.erase(upper);
  // Gone under the name as written: a fresh file comes as the system writes it.
  names_.erase(upper);
}

std::optional<TakenLines> Exchange::TakeOver(const std::string& fileName) {
  if (!OwnFileMayBeThere(fileName)) return std::nullopt;
  const platform::FilePath path = Path(fileName);
  const platform::MonotonicTime now = clock_.Monotonic();
  const std::string key = platform::AsciiUpper(fileName);
  const auto last = lastRead_.find(key);
  const bool busy = last != lastRead_.end() && now - last->second < settings_.keptWhileBusy;
  // A file kept empty while lines come costs one question while it stays empty; it is opened
  // once something is in it, or once it is quiet, to be deleted. One a sender woke this door for
  // has something in it: it is opened at once.
  const bool poked = poked_.erase(key) > 0;
  if (busy && !poked && platform::SizeOf(path) == uint64_t{0}) return std::nullopt;
  // Read and emptied under the exclusive lock every sender appends under: an append lands
  // before the read or after the file was emptied (or deleted, when it finds it gone and makes
  // a fresh one), never in between.
  platform::DosFile file;
  try {
    file = platform::DosFile::Open(path, platform::OpenFor::kInput, ShareMode::kExclusive);
  } catch (const platform::FileError& e) {
    if (e.code() == platform::DosError::kFileNotFound) {
      Forget(fileName);
      return std::nullopt;
    }
    // A sender is writing it: the next poll comes soon.
    if (e.code() == platform::DosError::kPermissionDenied) retrySoon_ = true;
    throw;
  }
  TakenLines taken;
  const bool empty = file.opened().size == 0;
  if (!empty) {
    platform::TextReader reader(std::move(file), kBacklogBytes);
    while (std::optional<std::string> l = reader.ReadLine()) {
      if (taken.lines.size() == kBacklogLines) {
        taken.cut = true;
        break;
      }
      taken.lines.push_back(std::move(*l));
    }
    if (reader.cut()) taken.cut = true;
    file = std::move(reader.file());
  }
  // While lines keep coming the file is emptied and left in place: making and deleting a name
  // per line costs every door the directory's lock. Found empty a while after its last line, it
  // is deleted, and the directory looks as it did before the conversation.
  if (!empty) lastRead_[key] = now;
  bool kept = false;
  if (!empty || busy) {
    try {
      if (!empty) file.Truncate(0);
      kept = true;
    } catch (const platform::FileError&) {
      // Not ours to write (a read-only copy): deleted as before.
    }
  }
  if (!kept) {
    platform::DeleteFile(path);
    lastRead_.erase(key);
    Forget(fileName);
  }
  if (taken.lines.empty() && !taken.cut) return std::nullopt;
  return taken;
}

}  // namespace parly::door::conference
