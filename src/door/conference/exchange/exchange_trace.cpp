// SPDX-License-Identifier: BSD-2-Clause
#include "door/conference/exchange/exchange_trace.h"

#include <cstdio>

namespace parly::door::conference {

ExchangeTrace::ExchangeTrace(const platform::TraceFile* file, const platform::Clock& clock,
                             std::string node)
    : file_(file != nullptr && file->on() ? file : nullptr),
      clock_(clock),
      node_(std::move(node)) {}

void ExchangeTrace::Write(TraceEvent event, std::string_view fileName, int number) const {
  const platform::LocalDateTime t = clock_.Now();
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  std::string line = std::string(stamp) + " node " + node_ + " ";
  const std::string file(fileName);
  const std::string n = std::to_string(number);
  switch (event) {
    case TraceEvent::kLookerTaken: line += "looker role taken"; break;
    case TraceEvent::kLookerGivenUp: line += "looker role given up"; break;
    case TraceEvent::kWatchMade: line += "watch on the looker made"; break;
    case TraceEvent::kWatchDropped: line += "watch on the looker dropped"; break;
    case TraceEvent::kPokeSent: line += "poke sent to node " + n + ": " + file; break;
    case TraceEvent::kPokeRefused:
      line += "poke refused, nobody listens for node " + n + ": " + file;
      break;
    case TraceEvent::kTakenOver: line += "taken over: " + file + ", " + n + " lines"; break;
    case TraceEvent::kRetry: line += "retry: " + file + " held by another door"; break;
    case TraceEvent::kPokeSentAcross:
      line += "poke sent to the other machines for node " + n + ": " + file;
      break;
    case TraceEvent::kPokeCame:
      line += "poke came from another machine for node " + n + ": " + file;
      break;
    case TraceEvent::kUnannounced: line += "lines no poke announced: " + file; break;
  }
  file_->Append(line + "\n");
}

}  // namespace parly::door::conference
