// SPDX-License-Identifier: BSD-2-Clause
// A trace of the exchange for what goes wrong in the field (PARLY_TRACE): one line per event, with
// its time, node and what happened, appended to a file that several doors may share. Off unless a
// file is named; then no event is put into words and nothing is written.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/trace_file.h"

namespace parly::door::conference {

enum class TraceEvent {
  kLookerTaken,     // this door took the looker's role
  kLookerGivenUp,   // and gave it up (a prompt, a chat, a shell, its end)
  kWatchMade,       // it waits on the door that holds the role
  kWatchDropped,    // that door went
  kPokeSent,        // a door of this machine was woken for its file
  kPokeRefused,     // nobody listens for that node here
  kTakenOver,       // an own file was read
  kRetry,           // a file another door held is tried again
  kPokeSentAcross,  // the other machines' lookers were sent a poke for a node's file
  kPokeCame,        // another machine poked this one's looker for a node's file
  kUnannounced,     // lines were found that no poke announced: a writer that pokes nobody
};

// One door's exchange events as lines of the trace file:
// "YYYY-MM-DD HH:MM:SS.mmm node <n> <event>[: <file>...]".
class ExchangeTrace {
 public:
  // `file` may be nullptr, or off: nothing is traced.
  ExchangeTrace(const platform::TraceFile* file, const platform::Clock& clock, std::string node);

  // `fileName` is the file the event concerns, `number` the node poked or the lines taken.
  void operator()(TraceEvent event, std::string_view fileName = {}, int number = 0) const {
    if (file_ != nullptr) Write(event, fileName, number);
  }

 private:
  void Write(TraceEvent event, std::string_view fileName, int number) const;

  const platform::TraceFile* file_;
  const platform::Clock& clock_;
  std::string node_;
};

}  // namespace parly::door::conference
