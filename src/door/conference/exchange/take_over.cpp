// SPDX-License-Identifier: BSD-2-Clause
#include "door/conference/exchange/take_over.h"

#include <utility>

#include "platform/ascii_case.h"
#include "platform/dos_file.h"

namespace parly::door::conference {

using platform::ShareMode;

TakeOver::TakeOver(DirectoryView& view, platform::Clock& clock,
                   std::chrono::milliseconds keptWhileBusy, const ExchangeTrace& trace)
    : view_(view), clock_(clock), keptWhileBusy_(keptWhileBusy), trace_(trace) {}

std::optional<TakenLines> TakeOver::Take(const std::string& fileName) {
  if (!view_.OwnFileMayBeThere(fileName)) return std::nullopt;
  const platform::FilePath path = view_.Path(fileName);
  const platform::MonotonicTime now = clock_.Monotonic();
  const std::string key = platform::AsciiUpper(fileName);
  const auto last = lastRead_.find(key);
  const bool busy = last != lastRead_.end() && now - last->second < keptWhileBusy_;
  // A file kept empty while lines come costs one question while it stays empty; it is opened
  // once something is in it, or once it is quiet, to be deleted. One a sender woke this door for
  // has something in it: it is opened at once.
  const bool poked = view_.TakePokeMark(fileName);
  const bool announced = view_.TakeAnnouncement(fileName);
  if (busy && !poked && platform::SizeOf(path) == uint64_t{0}) return std::nullopt;
  // Read and emptied under the exclusive lock every sender appends under: an append lands
  // before the read or after the file was emptied (or deleted, when it finds it gone and makes
  // a fresh one), never in between.
  platform::DosFile file;
  try {
    file = platform::DosFile::Open(path, platform::OpenFor::kInput, ShareMode::kExclusive);
  } catch (const platform::FileError& e) {
    if (e.code() == platform::DosError::kFileNotFound) {
      view_.Forget(fileName);
      return std::nullopt;
    }
    // A sender is writing it: the next poll comes soon.
    if (e.code() == platform::DosError::kPermissionDenied) {
      retrySoon_ = true;
      trace_(TraceEvent::kRetry, fileName);
    }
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
    view_.Forget(fileName);
  }
  if (taken.lines.empty() && !taken.cut) return std::nullopt;
  if (!announced) unannounced_.push_back({key, now});
  trace_(TraceEvent::kTakenOver, fileName, static_cast<int>(taken.lines.size()));
  return taken;
}

}  // namespace parly::door::conference
