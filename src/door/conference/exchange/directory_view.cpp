// SPDX-License-Identifier: BSD-2-Clause
#include "door/conference/exchange/directory_view.h"

#include <utility>

#include "door/conference/exchange/exchange_format.h"
#include "platform/ascii_case.h"

namespace parly::door::conference {

DirectoryView::DirectoryView(std::string semaphoreDir, std::string node)
    : dir_(std::move(semaphoreDir)), node_(std::move(node)) {
  try {
    linuxDir_ = platform::ResolvePath(dir_);
  } catch (const platform::FileError&) {
    // A directory that cannot be resolved fails at each use, with its own message.
  }
  if (!linuxDir_.empty() && linuxDir_.back() != '/') linuxDir_ += '/';
  if (!linuxDir_.empty()) held_ = platform::DirectoryHandle::OpenOnNetwork(linuxDir_);
}

platform::FilePath DirectoryView::Path(std::string_view fileName) const {
  const std::string shown = dir_ + std::string(fileName);
  if (linuxDir_.empty()) return platform::FilePath(shown);
  if (held_) return platform::FilePath::InDirectory(shown, held_, RealName(fileName));
  return platform::FilePath::Exact(shown, linuxDir_ + RealName(fileName));
}

std::string DirectoryView::RealName(std::string_view fileName) const {
  auto found = names_.find(platform::AsciiUpper(fileName));
  return found != names_.end() ? found->second : std::string(fileName);
}

void DirectoryView::MarkPoked(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (ConcernsNode(name, node_)) poked_.insert(platform::AsciiUpper(name));
}

void DirectoryView::MarkAnnounced(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (ConcernsNode(name, node_)) announced_.insert(platform::AsciiUpper(name));
}

void DirectoryView::Note(const std::vector<std::string>& names) {
  for (const std::string& name : names) Note(name);
}

void DirectoryView::Note(const std::string& name) {
  const std::string upper = platform::AsciiUpper(name);
  // Only names not written as the system writes them need remembering.
  if (upper != name) names_[upper] = name;
  if (own_ && ConcernsNode(name, node_)) own_->insert(upper);
}

std::optional<std::vector<std::string>> DirectoryView::Relist(const std::vector<std::string>& poked,
                                                              int64_t epochSeconds) {
  const platform::FilePath dir = held_ ? platform::FilePath::InDirectory(dir_, held_, ".")
                                 : linuxDir_.empty() ? platform::FilePath(dir_)
                                                     : platform::FilePath::Exact(dir_, linuxDir_);
  // A name that came or went changes the directory's stamp; one look at the stamp then spares
  // reading the names. A listing made while the stamp was only a few seconds old may miss a
  // second change in the same tick of a coarse clock, so its stamp is not trusted.
  const std::optional<platform::DirectoryStamp> stamp = platform::StampOf(dir);
  if (stamp && listedStamp_ && *stamp == *listedStamp_ && own_) {
    Note(poked);
    return std::nullopt;
  }
  const bool settled = stamp && epochSeconds - stamp->seconds > kRacyStampSeconds;
  listedStamp_ = settled ? stamp : std::nullopt;
  std::optional<std::vector<std::string>> listed = platform::ListDirectory(dir);
  if (!listed) {
    own_.reset();
    return std::nullopt;
  }
  names_.clear();
  own_.emplace();
  Note(*listed);
  return listed;
}

bool DirectoryView::OwnFileMayBeThere(std::string_view fileName) const {
  return !own_ || own_->contains(platform::AsciiUpper(fileName));
}

bool DirectoryView::TakePokeMark(std::string_view fileName) {
  return poked_.erase(platform::AsciiUpper(fileName)) > 0;
}

bool DirectoryView::TakeAnnouncement(std::string_view fileName) {
  return announced_.erase(platform::AsciiUpper(fileName)) > 0;
}

void DirectoryView::Forget(std::string_view fileName) {
  const std::string upper = platform::AsciiUpper(fileName);
  if (own_) own_->erase(upper);
  poked_.erase(upper);
  announced_.erase(upper);
  // Gone under the name as written: a fresh file comes as the system writes it.
  names_.erase(upper);
}

}  // namespace parly::door::conference
