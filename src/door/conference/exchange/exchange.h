// SPDX-License-Identifier: BSD-2-Clause
// The exchange between nodes over the file layer, in its four parts: the view of the semaphore
// directory, the machine's wake-ups, taking this node's own files over, and sending to other
// nodes' files; beside them the channels' history files. What joins them is the poll's look for
// this node's files, and how long the next may wait.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "door/conference/exchange/channel_history.h"
#include "door/conference/exchange/directory_view.h"
#include "door/conference/exchange/exchange_settings.h"
#include "door/conference/exchange/exchange_trace.h"
#include "door/conference/exchange/machine_wakeups.h"
#include "door/conference/exchange/sender.h"
#include "door/conference/exchange/take_over.h"
#include "platform/clock.h"

namespace parly::door::conference {

class Exchange {
 public:
  // `semaphoreDir` is held with its trailing backslash; `node` is this node's number text.
  Exchange(std::string semaphoreDir, std::string node, platform::Clock& clock,
           ExchangeSettings settings = {});
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  ExchangeTrace trace;  // first: every part traces through it
  DirectoryView view;
  MachineWakeups wakeups;
  TakeOver takeOver;
  Sender sender;
  ChannelHistory history;

  // At the start of a poll: which of this node's files may be there. Files other doors woke this
  // one for are there at once; the directory itself is looked at when the last look is older
  // than the listing life (the served one while another door is the looker).
  void LookForOwnFiles();
  // How long the door may wait before its next poll is due: a listing life for the looker (the
  // quiet one while no writer that pokes nobody was seen lately), for a door that cannot be
  // poked, cannot watch the looker or keeps a file while lines come, the served one for the
  // others, less the time since the last look; sooner when lines no poke announced yet wait for
  // their grace to end. The others wake at once when the looker lets go.
  std::chrono::milliseconds NextLookIn() const;
  // This door skips a poll (its caller is typing): the looker still looks for the others when its
  // look is due (NextLookIn); the pokes that came are kept for the next poll.
  void PollSkipped();

 private:
  // How long one look at the directory holds for this door now.
  std::chrono::milliseconds ListingLife(platform::MonotonicTime now) const;
  // Lines read that no poke announced are a writer's that pokes nobody unless a poke for their
  // file comes within the grace: the looker is told of those whose grace is over.
  void WeighUnannounced(const std::vector<std::string>& announced, platform::MonotonicTime now);

  platform::Clock& clock_;
  ExchangeSettings settings_;
  // Own files (upper-cased) read with lines no poke announced, and when.
  std::map<std::string, platform::MonotonicTime> unannounced_;
  std::optional<platform::MonotonicTime> listedAt_;
  std::optional<platform::MonotonicTime> polledAt_;
};

}  // namespace parly::door::conference
