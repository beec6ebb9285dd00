// SPDX-License-Identifier: BSD-2-Clause
// The exchange's view of the semaphore directory: where a file of it is opened (in the directory
// held open on a network file system, under the name as written), and which of this node's files
// may be there, from the last listing and the pokes since, so that a poll opens only those.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace parly::door::conference {

// A directory stamp this recent may not show a change made in the same second.
constexpr int64_t kRacyStampSeconds = 2;

class DirectoryView {
 public:
  // `semaphoreDir` is held with its trailing backslash; `node` is this node's number text.
  DirectoryView(std::string semaphoreDir, std::string node);

  // A file of the semaphore directory by its exact name: what the last look at the directory
  // found it written as, or the name as the system writes it. Opening it costs no look-up, and
  // in the directory held open not even those of the directories above.
  platform::FilePath Path(std::string_view fileName) const;
  // The semaphore directory held open where it is on a network file system; else nullptr.
  const std::shared_ptr<const platform::DirectoryHandle>& held() const { return held_; }
  // The directory's Linux path with its trailing slash; empty when it cannot be resolved.
  const std::string& linuxDir() const { return linuxDir_; }
  const std::string& node() const { return node_; }
  // The name as the last look found it written, else as given.
  std::string RealName(std::string_view fileName) const;

  // Names pokes gave: this node's are opened at once at their next take-over.
  void MarkPoked(const std::vector<std::string>& names);
  // Names a writer's poke announced lines in (the others a look found).
  void MarkAnnounced(const std::vector<std::string>& names);
  // Names pokes gave while the last listing still holds: there since it.
  void Note(const std::vector<std::string>& names);
  // Lists the directory again, unless its stamp shows that no name came or went since the last
  // listing (the names `poked` are noted then). Returns the names listed; nullopt when the stamp
  // stood, or when the directory could not be read (every own file is then tried as it comes).
  // `epochSeconds` is now: a stamp this fresh is not trusted at the next look.
  std::optional<std::vector<std::string>> Relist(const std::vector<std::string>& poked,
                                                 int64_t epochSeconds);

  bool OwnFileMayBeThere(std::string_view fileName) const;
  // Whether a poke named this own file since it was last opened; the mark goes.
  bool TakePokeMark(std::string_view fileName);
  // Whether a writer's poke announced lines in this own file since it was last opened; the
  // mark goes.
  bool TakeAnnouncement(std::string_view fileName);
  // An own file found gone, or deleted once read.
  void Forget(std::string_view fileName);

 private:
  // A name a poke or a listing gave: remembered as written, and as this node's when it is.
  void Note(const std::string& name);

  std::string dir_;
  std::string linuxDir_;
  std::shared_ptr<const platform::DirectoryHandle> held_;
  std::string node_;
  // The directory's names as the last look found them (upper-cased -> as written).
  std::map<std::string, std::string> names_;
  // This node's files (upper-cased) that may be there, or nullopt when the directory could not
  // be read: every file is then tried as it comes.
  std::optional<std::set<std::string>> own_;
  // The directory's stamp at the last listing: while it stands, no name came or went.
  std::optional<platform::DirectoryStamp> listedStamp_;
  // Own files (upper-cased) a poke named since they were last opened.
  std::set<std::string> poked_;
  // Those of them a writer's poke named.
  std::set<std::string> announced_;
};

}  // namespace parly::door::conference
