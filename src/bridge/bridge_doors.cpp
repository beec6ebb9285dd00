// SPDX-License-Identifier: BSD-2-Clause
// The bridge's side towards the doors: its range, the board's own callers, the participants'
// records and files.
#include <algorithm>

#include "bridge/bridge.h"
#include "bridge/relay_form.h"
#include "door/conference/room/presence_claim.h"
#include "door/core/exchange_name.h"
#include "door/core/failure.h"
#include "irc/irc_text.h"
#include "platform/dos_error.h"
#include "shared/colour.h"
#include "shared/text_ops.h"

namespace parly::bridge {

namespace conference = door::conference;

void Bridge::ReserveRange() {
  for (int node : settings_.boardNodes) {
    if (settings_.nodes.Holds(node))
      throw BridgeError("nodes " + std::to_string(settings_.nodes.first) + "-" +
                        std::to_string(settings_.nodes.last) + " hold the board's own node " +
                        std::to_string(node) + "; give --nodes a range beyond the board's nodes");
  }
  try {
    bridgeNodes_.emplace(settings_.semaphoreDir + std::string(kBridgeNodesFileName));
    for (int node = settings_.nodes.first; node <= settings_.nodes.last; ++node) {
      const auto slot = static_cast<uint32_t>(node);
      if (!bridgeNodes_->Hold(slot)) {
        ReleaseRange();
        throw BridgeError("node " + std::to_string(node) +
                          " is another bridge's; give each bridge a range of its own (--nodes)");
      }
      reserved_.push_back(node);
      if (!liveness_.Reserve(node)) {
        ReleaseRange();
        throw BridgeError("a door is running on node " + std::to_string(node) +
                          "; give --nodes a range no door uses");
      }
      bridgeNodes_->Mark(slot, true);
      // A record an earlier bridge of this range left when it was killed, if no door freed it.
      if (std::optional<conference::PresenceRecord> left =
              presence_.FreeIf(node, [] { return true; })) {
        const std::string name = door::core::ExchangeName(left->name());
        const std::string notice = conference::NoticeLine(name, prompts_.left);
        KeepInHistory(left->channel, conference::HistoryKind::kAction, name, notice);
        ToLocalCallers(left->channel, conference::ActionFileName, {notice});
      }
    }
  } catch (const platform::FileError& e) {
    ReleaseRange();
    throw BridgeError(std::string("the shared directory refuses the bridge's nodes: ") + e.what());
  }
}

void Bridge::ReleaseRange() noexcept {
  for (int node : reserved_) {
    liveness_.Release(node, true);
    try {
      bridgeNodes_->Mark(static_cast<uint32_t>(node), false);
    } catch (const platform::FileError&) {
    }
    bridgeNodes_->LetGo(static_cast<uint32_t>(node));
  }
  reserved_.clear();
}

bool Bridge::IsBridgeNode(int node) {
  if (settings_.nodes.Holds(node)) return true;
  try {
    const auto slot = static_cast<uint32_t>(node);
    return bridgeNodes_->Marked(slot) && bridgeNodes_->HeldElsewhere(slot);
  } catch (const platform::FileError&) {
    return false;
  }
}

std::vector<Bridge::LocalCaller> Bridge::LocalCallers() {
  std::vector<LocalCaller> callers;
  std::vector<conference::PresenceRecord> records;
  try {
    records = presence_.ReadAll();
  } catch (const platform::FileError&) {
    return callers;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const int node = static_cast<int>(i) + 1;
    const conference::PresenceRecord& r = records[i];
    if (!r.present() || IsBridgeNode(node) || liveness_.IsDead(node)) continue;
    callers.push_back({node, r.name(), r.channel, r.hidden()});
  }
  return callers;
}

std::vector<std::string> Bridge::Roster(int channel) {
  std::vector<std::string> names;
  for (const LocalCaller& caller : LocalCallers()) {
    if (caller.channel == channel && !caller.hidden) names.push_back(irc::DoorToIrc(caller.name));
  }
  return names;
}

void Bridge::ToLocalCallers(
    int channel, std::string (*fileName)(std::string_view),
    const std::function<std::vector<std::string>(const LocalCaller&)>& lines) {
  std::vector<conference::Delivery> deliveries;
  for (const LocalCaller& caller : LocalCallers()) {
    if (caller.channel != channel) continue;
    deliveries.push_back(
        {caller.node, caller.name, fileName(shared::NumText(caller.node)), lines(caller)});
  }
  if (!deliveries.empty()) Deliver(deliveries);
}

void Bridge::ToLocalCallers(int channel, std::string (*fileName)(std::string_view),
                            const std::vector<std::string>& lines) {
  ToLocalCallers(channel, fileName, [&](const LocalCaller&) { return lines; });
}

void Bridge::Deliver(const std::vector<conference::Delivery>& deliveries) {
  try {
    // What the shared directory refused is the sysop's to know: the caller it was for never will.
    for (const conference::Undelivered& failure : home_->sender.Broadcast(deliveries).undelivered)
      log_("not delivered to " + failure.recipient + " (" + failure.fileName +
           "): " + (failure.held ? "held by another door all the time there was" : failure.reason));
  } catch (const platform::FileError& e) {
    log_(std::string("not delivered: ") + e.what());
  }
}

void Bridge::KeepInHistory(int channel, conference::HistoryKind kind, const std::string& sender,
                           const std::string& text) {
  home_->history.Append(channel, {kind, sender, text});
}

void Bridge::TellLocalCaller(const std::string& name, const std::string& line) {
  for (const LocalCaller& caller : LocalCallers()) {
    if (caller.name != name) continue;
    Deliver({{caller.node,
              caller.name,
              conference::ActionFileName(shared::NumText(caller.node)),
              {shared::SgrSequence(door::core::kFailureForeground, door::core::kFailureBackground) +
               line}}});
    return;
  }
}

Bridge::Participant* Bridge::Place(const std::string& ircChannel, const std::string& name,
                                   const std::string& nick, const std::string& remote) {
  const ChannelLink* link = LinkOf(ircChannel);
  if (!link || name.empty()) return nullptr;
  if (Participant* there = Find(ircChannel, name)) return there;
  int node = 0;
  for (int candidate : reserved_) {
    if (!AtNode(candidate)) {
      node = candidate;
      break;
    }
  }
  if (node == 0) {
    log_("no node left in " + std::to_string(settings_.nodes.first) + "-" +
         std::to_string(settings_.nodes.last) + " for " + name + " of " + ircChannel);
    return nullptr;
  }
  auto p = std::make_unique<Participant>();
  p->node = node;
  p->channel = link->channel;
  p->ircChannel = link->ircChannel;
  p->name = door::core::ExchangeName(name);
  p->nick = nick;
  p->remote = remote;
  const std::string nodeText = shared::NumText(node);
  p->exchange = std::make_unique<conference::Exchange>(
      settings_.semaphoreDir, nodeText, clock_,
      conference::RunningDoorExchange(settings_.pollInterval, settings_.trace, settings_.cluster));
  try {
    conference::DiscardLeftovers(*p->exchange, nodeText);
    liveness_.Mark(node, true);
    presence_.Write(
        node, conference::PresenceRecord::Present(p->name, 0, static_cast<uint8_t>(p->channel)));
  } catch (const platform::FileError& e) {
    log_("cannot list " + p->name + " on node " + nodeText + ": " + e.what());
    liveness_.Mark(node, false);
    return nullptr;
  }
  const std::string notice = conference::NoticeLine(p->name, prompts_.joined);
  KeepInHistory(p->channel, conference::HistoryKind::kAction, p->name, notice);
  ToLocalCallers(p->channel, conference::ActionFileName, {notice});
  participants_.push_back(std::move(p));
  return participants_.back().get();
}

void Bridge::Remove(Participant& participant, bool announce) {
  const int node = participant.node;
  try {
    presence_.Write(node, conference::PresenceRecord::Free());
    liveness_.Mark(node, false);
    conference::DiscardLeftovers(*participant.exchange, shared::NumText(node));
  } catch (const platform::FileError&) {
    // Left present and marked: once the bridge is gone, the doors free it as a dead door's.
  }
  echoes_.Forget(node);
  if (announce) {
    const std::string notice = conference::NoticeLine(participant.name, prompts_.left);
    KeepInHistory(participant.channel, conference::HistoryKind::kAction, participant.name, notice);
    ToLocalCallers(participant.channel, conference::ActionFileName, {notice});
  }
  std::erase_if(participants_, [node](const auto& p) { return p->node == node; });
}

void Bridge::RemoveWhere(const std::function<bool(const Participant&)>& which) {
  std::vector<int> nodes;
  for (const std::unique_ptr<Participant>& p : participants_) {
    if (which(*p)) nodes.push_back(p->node);
  }
  for (int node : nodes) {
    if (Participant* p = AtNode(node)) Remove(*p, true);
  }
}

void Bridge::ScanLocalCallers() {
  if (!client_.Registered()) return;
  for (const ChannelLink& link : settings_.links) {
    const auto told = announced_.find(link.channel);
    // Told at joining first; until then the channel's roster goes with the join.
    if (told == announced_.end()) continue;
    const std::vector<std::string> roster = Roster(link.channel);
    const std::set<std::string> now(roster.begin(), roster.end());
    for (const std::string& name : now) {
      if (!told->second.contains(name)) Notice(link.ircChannel, ArrivedNotice(name));
    }
    for (const std::string& name : told->second) {
      if (!now.contains(name)) Notice(link.ircChannel, LeftNotice(name));
    }
    told->second = now;
  }
}

void Bridge::ReadParticipants() {
  std::vector<int> nodes;
  for (const std::unique_ptr<Participant>& p : participants_) nodes.push_back(p->node);
  for (int node : nodes) {
    // Reading one participant's lines may not remove another, but the list is asked afresh.
    Participant* found = AtNode(node);
    if (!found) continue;
    Participant& p = *found;
    const std::string nodeText = shared::NumText(node);
    p.exchange->LookForOwnFiles();
    std::vector<bridge::Heard> heard;
    try {
      if (const auto taken = p.exchange->takeOver.Take(conference::MessageFileName(nodeText)))
        heard = ReadMessages(taken->lines, prompts_, p.name);
    } catch (const platform::FileError&) {
      // Held by a sender just now: read at the next pass.
    }
    try {
      if (const auto taken = p.exchange->takeOver.Take(conference::ActionFileName(nodeText))) {
        std::vector<std::string> speakers;
        for (const LocalCaller& caller : LocalCallers()) {
          if (caller.channel == p.channel) speakers.push_back(caller.name);
        }
        for (const std::string& line : taken->lines) {
          if (std::optional<bridge::Heard> action = ReadActionLine(line, prompts_, speakers))
            heard.push_back(std::move(*action));
        }
      }
    } catch (const platform::FileError&) {
    }
    for (const bridge::Heard& h : heard) Heard(p, h);
  }
}

void Bridge::Heard(Participant& p, const bridge::Heard& heard) {
  const ChannelLink* link = LinkOf(p.channel);
  if (!link) return;
  if (heard.kind != HeardKind::kPrivate) {
    const std::string key = EchoKey(heard);
    const platform::MonotonicTime now = clock_.Monotonic();
    if (echoes_.IsEcho(p.node, key, now)) return;
    std::vector<int> others;
    for (const std::unique_ptr<Participant>& other : participants_) {
      if (other->node != p.node && other->channel == p.channel) others.push_back(other->node);
    }
    echoes_.Expect(others, key, now);
  }
  const std::string sender = irc::DoorToIrc(heard.sender);
  const std::string text = irc::DoorToIrc(heard.text);
  switch (heard.kind) {
    case HeardKind::kPlain:
      Say("PRIVMSG", link->ircChannel, SpokenForm(sender, ""), text, "", heard.sender);
      break;
    case HeardKind::kDirected:
      Say("PRIVMSG", link->ircChannel, SpokenForm(sender, irc::DoorToIrc(heard.addressee) + ": "),
          text, "", heard.sender);
      break;
    case HeardKind::kAction:
      Say("PRIVMSG", link->ircChannel,
          "\x01"
          "ACTION ",
          text, "\x01", heard.sender);
      break;
    case HeardKind::kPrivate:
      if (p.remote.empty()) {
        Say("PRIVMSG", p.nick, SpokenForm(sender, ""), text, "", heard.sender);
      } else {
        Say("PRIVMSG", p.nick, PrivateLineName(p.remote) + " " + SpokenForm(sender, ""), text, "",
            heard.sender);
      }
      break;
  }
}

}  // namespace parly::bridge
