// The exchange between nodes over the file layer: appending to other nodes' files, to one or many
// at a time, and taking this node's own files over to read them. Nothing here is shown to the
// caller; what could not be delivered comes back to the caller's side to tell.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/wake_endpoint.h"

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
  int node = 0;
};

struct BroadcastResult {
  int delivered = 0;
  std::vector<Undelivered> undelivered;  // in the order of the deliveries
};

// How an exchange learns that files of its node changed.
struct ExchangeSettings {
  // Listen on the node's wake-up endpoint and poke the doors of the files this one writes. One
  // door of the machine, the looker, then looks at the directory for all of them and pokes each
  // door whose files it finds when the directory changed; the others are served by pokes.
  bool wakeups = false;
  // How long one look at the directory is trusted by the looker (and by a door that cannot be
  // poked): writers that do not poke (the host board, older doors, other machines) are found at
  // the next look after this. A door that is not the looker tries to take the role this often.
  std::chrono::milliseconds listingLife{0};
  // How long a door served by the looker trusts its own last look: a poke lost to a full queue
  // costs at most this, never a line.
  std::chrono::milliseconds servedListingLife{0};
  // An own file that had lines this recently is emptied rather than deleted once read.
  std::chrono::milliseconds keptWhileBusy{1000};
};

// What this node's files hold when they are read: at most a bounded backlog.
struct TakenLines {
  std::vector<std::string> lines;
  bool cut = false;  // more was waiting than one read takes; the rest was dropped
};

// A directory stamp this recent may not show a change made in the same second.
constexpr int64_t kRacyStampSeconds = 2;

// A backlog beyond this is cut: a file left to grow for hours cannot hold the caller's keys up.
constexpr size_t kBacklogLines = 1000;
constexpr uint64_t kBacklogBytes = 256 * 1024;

class Exchange {
 public:
  // `semaphoreDir` is held with its trailing backslash; `node` is this node's number text.
  Exchange(std::string semaphoreDir, std::string node, platform::Clock& clock,
           ExchangeSettings settings = {});

  // A file of the semaphore directory by its exact name: what the last look at the directory
  // found it written as, or the name as the system writes it. Opening it costs no look-up, and
  // in the directory held open not even those of the directories above.
  platform::FilePath Path(std::string_view fileName) const;
  // The semaphore directory held open where it is on a network file system; else nullptr.
  const std::shared_ptr<const platform::DirectoryHandle>& directory() const { return held_; }

  // Every delivery, each appended under the exclusive lock. Each file is tried once in order;
  // the files another door held are tried again in rounds until all are in or the retry time is
  // over, so k held files cost the sender that time once, not k times. A file the file system
  // refuses (full, read-only, gone) is told back and the others go on. Each file that got its
  // lines has its node's door woken. The doors that a poke reached last time are written to
  // first: the others are on other machines, which find their files at their next poll anyway.
  BroadcastResult Broadcast(const std::vector<Delivery>& deliveries);
  // Wakes the door of `node` for its file `fileName` (written by other means than Broadcast).
  void Poke(int node, std::string_view fileName);
  // Readable when another door woke this one, or when the looker this door waits on let go;
  // -1 without wake-ups.
  int WakeFd() const { return wakeSet_ ? wakeSet_->fd() : -1; }

  // At the start of a poll: which of this node's files may be there. Files other doors woke this
  // one for are there at once; the directory itself is looked at when the last look is older
  // than the listing life (the served one while another door is the looker).
  void LookForOwnFiles();
  // Whether this door looks at the directory for the machine's doors.
  bool IsLooker() const { return looker_ && looker_->held(); }
  // How long the door may wait before its next poll is due: a listing life for the looker (and a
  // door that cannot be poked, cannot watch the looker or keeps a file while lines come), the
  // served one for the others, less the time since the last look. The others wake at once when
  // the looker lets go.
  std::chrono::milliseconds NextLookIn() const;
  // Gives the looker's role up while this door cannot look (a prompt, a chat, a shell): a door
  // that waits on the looker takes it at once. This one tries again at its next poll. What wakes
  // this door meanwhile is kept for that poll, so that it keeps none of its waits awake.
  void StopLooking();
  // This door skips a poll (its caller is typing): the looker still looks for the others when its
  // look is due (NextLookIn); the pokes that came are kept for the next poll.
  void PollSkipped();
  bool OwnFileMayBeThere(std::string_view fileName) const;
  // Reads an own file whole (within the backlog) and empties or deletes it, under the lock the
  // senders append under; nullopt when there is nothing to read. Throws the file layer's error
  // when the file cannot be read (a sender that still holds it: 70).
  std::optional<TakenLines> TakeOver(const std::string& fileName);
  // An own file was held by a sender: the next poll should come soon.
  bool RetrySoon() const { return retrySoon_; }

 private:
  std::string RealName(std::string_view fileName) const;
  void Forget(std::string_view fileName);
  // A name a poke or a listing gave: remembered as written, and as this node's when it is.
  void Note(const std::string& name);
  // Takes the looker's role when it is free; without a looker to wait on, at most once a listing
  // life.
  void TryToLook(platform::MonotonicTime now);
  // How long one look at the directory holds for this door now.
  std::chrono::milliseconds ListingLife() const;
  // Takes what came on the endpoint off it, for the next look.
  void KeepPokes();
  // Between polls: what came on the endpoint is kept and a watch on a looker that went is
  // dropped, so that the wake set is quiet until something new comes.
  void StandBy();

  std::string dir_;
  std::string linuxDir_;
  std::shared_ptr<const platform::DirectoryHandle> held_;
  std::string node_;
  platform::Clock& clock_;
  ExchangeSettings settings_;
  std::optional<platform::DirectoryIdentity> identity_;
  std::optional<platform::WakeEndpoint> endpoint_;
  // The endpoint and the watch on the looker, as one descriptor to wait on.
  std::optional<platform::WakeSet> wakeSet_;
  uint64_t watchesInSet_ = 0;
  // Pokes taken off the endpoint between polls, for the next one.
  std::vector<std::string> kept_;
  // The looker's name, held while this door is the looker; nothing is sent to it.
  std::optional<platform::HeldName> looker_;
  std::optional<platform::MonotonicTime> triedLookerAt_;
  platform::WakePoker poker_;
  // The directory's names as the last look found them (upper-cased -> as written).
  std::map<std::string, std::string> names_;
  // This node's files (upper-cased) that may be there, or nullopt when the directory could not
  // be read: every file is then tried as it comes.
  std::optional<std::set<std::string>> own_;
  std::optional<platform::MonotonicTime> listedAt_;
  std::optional<platform::MonotonicTime> polledAt_;
  // The directory's stamp at the last listing: while it stands, no name came or went.
  std::optional<platform::DirectoryStamp> listedStamp_;
  // Own files (upper-cased) a poke named since they were last opened.
  std::set<std::string> poked_;
  // When each own file (upper-cased) last had lines: it is kept, emptied, while they come.
  std::map<std::string, platform::MonotonicTime> lastRead_;
  // Nodes whose door no poke reached at the last try: elsewhere, or without an endpoint.
  std::set<int> unwoken_;
  bool retrySoon_ = false;
};

}  // namespace parly::door::conference
