// A trace of the exchange for what goes wrong in the field (PARLY_TRACE): one line per event, with
// its time, node and what happened, appended to a file that several doors may share. Off unless a
// file is named; then no event is put into words and nothing is written.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/unique_fd.h"

namespace parly::door::conference {

enum class TraceEvent {
  kLookerTaken,    // this door took the looker's role
  kLookerGivenUp,  // and gave it up (a prompt, a chat, a shell, its end)
  kWatchMade,      // it waits on the door that holds the role
  kWatchDropped,   // that door went
  kPokeSent,       // a door of this machine was woken for its file
  kPokeRefused,    // nobody listens for that node here
  kTakenOver,      // an own file was read
  kRetry,          // a file another door held is tried again
};

// The file the trace goes to, open for the door's life. Each line is one append, so the lines of
// doors sharing the file never mix.
class TraceFile {
 public:
  // Off.
  TraceFile() = default;
  // Opens `path` for appending, made when missing; off without a path. A file that cannot be
  // opened leaves the trace off and says so once on `complaints`: the call goes on without it.
  static TraceFile Open(const std::optional<std::string>& path, std::ostream& complaints);

  bool on() const { return fd_.valid(); }
  void Append(std::string_view line) const;

 private:
  explicit TraceFile(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  platform::UniqueFd fd_;
};

// One door's exchange events as lines of the trace file:
// "YYYY-MM-DD HH:MM:SS.mmm node <n> <event>[: <file>...]".
class ExchangeTrace {
 public:
  // `file` may be nullptr, or off: nothing is traced.
  ExchangeTrace(const TraceFile* file, const platform::Clock& clock, std::string node);

  // `fileName` is the file the event concerns, `number` the node poked or the lines taken.
  void operator()(TraceEvent event, std::string_view fileName = {}, int number = 0) const {
    if (file_ != nullptr) Write(event, fileName, number);
  }

 private:
  void Write(TraceEvent event, std::string_view fileName, int number) const;

  const TraceFile* file_;
  const platform::Clock& clock_;
  std::string node_;
};

}  // namespace parly::door::conference
