// SPDX-License-Identifier: BSD-2-Clause
#include "bridge/bridge.h"

#include <poll.h>

#include <algorithm>

#include "door/conference/room/dead_doors.h"
#include "irc/irc_text.h"
#include "platform/ascii_case.h"
#include "platform/dos_error.h"
#include "platform/process_signals.h"

namespace parly::bridge {

namespace conference = door::conference;
using shared::PromptId;

namespace {

constexpr std::chrono::milliseconds kLongestWait{1000};

shared::LanguageTable LoadPrompts(const std::string& file) {
  try {
    return shared::LoadLanguageTable(file);
  } catch (const platform::FileError& e) {
    throw BridgeError("cannot read the board's prompts " + file + ": " + e.what());
  }
}

conference::PromptText PromptOf(const shared::LanguageTable& table, PromptId id) {
  const shared::Prompt& prompt = table.prompt(static_cast<int>(id));
  return {prompt.text, prompt.colour};
}

}  // namespace

Bridge::Bridge(BridgeSettings settings, platform::Clock& clock, EventLog log)
    : settings_(std::move(settings)),
      clock_(clock),
      log_(std::move(log)),
      language_(LoadPrompts(settings_.languageFile)),
      prompts_{PromptOf(language_, PromptId::kSpeakingTo),
               PromptOf(language_, PromptId::kPrivateHeader),
               PromptOf(language_, PromptId::kJoined), PromptOf(language_, PromptId::kLeft)},
      // Its node is no number: nobody pokes it, and it has no files of its own.
      home_(std::make_unique<conference::Exchange>(
          settings_.semaphoreDir, "bridge", clock,
          conference::RunningDoorExchange(settings_.pollInterval, settings_.trace,
                                          settings_.cluster))),
      presence_(settings_.semaphoreDir, &clock, home_->view.held()),
      liveness_(settings_.semaphoreDir),
      client_(settings_.irc, clock) {
  ReserveRange();
}

Bridge::~Bridge() {
  RemoveWhere([](const Participant&) { return true; });
  ReleaseRange();
}

void Bridge::Run() {
  while (!platform::TerminateRequested() && !platform::HangupSignalled()) {
    std::vector<pollfd> fds;
    fds.push_back({platform::SignalWakeFd(), POLLIN, 0});
    if (client_.Fd() >= 0) fds.push_back({client_.Fd(), client_.Events(), 0});
    std::chrono::milliseconds wait = std::min(client_.NextDue(), kLongestWait);
    for (const std::unique_ptr<Participant>& p : participants_) {
      if (const int fd = p->exchange->wakeups.WakeFd(); fd >= 0) fds.push_back({fd, POLLIN, 0});
      wait = std::min(wait, p->exchange->NextLookIn());
    }
    ::poll(fds.data(), fds.size(), static_cast<int>(std::max(wait.count(), int64_t{0})));
    if (fds[0].revents != 0) platform::DrainSignalWake();
    client_.Service();
    for (const irc::ClientEvent& event : client_.TakeEvents()) OnClientEvent(event);
    ReadParticipants();
    ScanLocalCallers();
    PlaceWaitingNicks();
    const platform::MonotonicTime now = clock_.Monotonic();
    if (!participants_.empty() && (!lastSweep_ || now - *lastSweep_ >= kLongestWait)) {
      lastSweep_ = now;
      // The doors behind this bridge's last node in the ring count on it, as on a door.
      const int last =
          std::max_element(participants_.begin(), participants_.end(),
                           [](const auto& a, const auto& b) { return a->node < b->node; })
              ->get()
              ->node;
      conference::SweepDeadDoors(
          {presence_, liveness_, home_->sender, prompts_.left, &home_->history}, last);
    }
  }
  client_.Quit("The bridge was stopped");
}

const ChannelLink* Bridge::LinkOf(int channel) const {
  for (const ChannelLink& link : settings_.links) {
    if (link.channel == channel) return &link;
  }
  return nullptr;
}

const ChannelLink* Bridge::LinkOf(std::string_view ircChannel) const {
  for (const ChannelLink& link : settings_.links) {
    if (platform::AsciiEqualNoCase(link.ircChannel, ircChannel)) return &link;
  }
  return nullptr;
}

Bridge::Participant* Bridge::AtNode(int node) {
  for (const std::unique_ptr<Participant>& p : participants_) {
    if (p->node == node) return p.get();
  }
  return nullptr;
}

Bridge::Participant* Bridge::Find(std::string_view ircChannel, std::string_view name) {
  for (const std::unique_ptr<Participant>& p : participants_) {
    if (platform::AsciiEqualNoCase(p->ircChannel, ircChannel) &&
        platform::AsciiEqualNoCase(p->name, name))
      return p.get();
  }
  return nullptr;
}

Bridge::Participant* Bridge::FindPlain(std::string_view ircChannel, std::string_view nick) {
  for (const std::unique_ptr<Participant>& p : participants_) {
    if (p->remote.empty() && platform::AsciiEqualNoCase(p->ircChannel, ircChannel) &&
        platform::AsciiEqualNoCase(p->nick, nick))
      return p.get();
  }
  return nullptr;
}

bool Bridge::IsOwnNick(std::string_view nick) const {
  return !client_.Nick().empty() && platform::AsciiEqualNoCase(nick, client_.Nick());
}

std::string Bridge::ToDoorText(std::string_view ircText) const {
  std::string text = irc::IrcToDoor(ircText);
  // "Bob@boardB" on board B is its own caller Bob.
  const std::string own = "@" + client_.Nick();
  if (client_.Nick().empty()) return text;
  const auto nickChar = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("_-[]{}\\|^`").find(c) != std::string_view::npos;
  };
  for (size_t at = 0; at + own.size() <= text.size();) {
    const bool match =
        platform::AsciiEqualNoCase(std::string_view(text).substr(at, own.size()), own) &&
        (at + own.size() == text.size() || !nickChar(text[at + own.size()]));
    if (match) {
      text.erase(at, own.size());
    } else {
      ++at;
    }
  }
  return text;
}

}  // namespace parly::bridge
