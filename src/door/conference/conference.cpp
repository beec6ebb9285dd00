// SPDX-License-Identifier: BSD-2-Clause
#include "door/conference/conference.h"

#include <algorithm>

#include "door/conference/commands/commands.h"
#include "door/conference/commands/dispatch.h"
#include "door/conference/exchange/exchange_format.h"
#include "door/conference/poll/poll.h"
#include "door/conference/room/actions.h"
#include "door/conference/room/dead_doors.h"
#include "door/conference/room/earlier_lines.h"
#include "door/conference/room/forced_call.h"
#include "door/conference/room/leaving.h"
#include "door/conference/room/screens.h"
#include "door/conference/room/talk.h"
#include "door/core/error_table.h"
#include "door/core/failure.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"
#include "shared/number_text.h"
#include "shared/useron_bbs.h"

namespace parly::door::conference {
namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr char kClearLine = 21;  // Ctrl-U

using platform::KeyEvent;
using shared::PromptId;

[[noreturn]] void EndWithFailure(Room& room, const platform::FileError& error, core::Stage stage,
                                 core::CallPhase phase = core::CallPhase::kConference) {
  core::EndDoorWithFailure(room.session, room.io, core::DecideFailure(error.code(), stage), error,
                           stage, phase);
}

}  // namespace

Conference::Conference(const core::Session& session, core::CallerState& state, io::DoorIO& io,
                       ExchangeSettings exchange, platform::Speaker* speaker)
    : exchange_(session.dirs.semaphore, session.node, io.clock(), exchange),
      presence_(session.dirs.semaphore, &io.clock(), exchange_.view.held()),
      liveness_(session.dirs.semaphore),
      room_(session, state, io, presence_, liveness_, exchange_, speaker ? *speaker : silent_),
      claim_(room_, liveness_) {
  // A door stuck at a prompt cannot look at the directory for the others: another door does.
  room_.io.keys.OnLongWait([this] { exchange_.wakeups.StopLooking(); });
  exchange_.wakeups.OnProblem(
      [this](const std::string& problem) { room_.session.log.Event(room_.io.clock(), problem); });
}

Conference::~Conference() {
  room_.io.call.OnEnd(nullptr);
  room_.io.keys.OnLongWait(nullptr);
}

void Conference::Enter() {
  const core::Session& s = room_.session;
  try {
    // A board that starts the door twice on one drop file: the second touches nothing of the
    // first's call, USERON.BBS included.
    if (!claim_.HoldNode()) {
      core::EndDoorWithMessage(s, room_.io,
                               "node " + s.node + " already has a caller in the conference", true,
                               core::CallPhase::kStartUp);
    }
    const std::string useronBbs = s.dirs.ra + "USERON.BBS";
    const auto node = static_cast<uint32_t>(s.nodeNumber);
    const shared::UseronRecord host = shared::ReadUseronRecord(useronBbs, node);
    // The caller is marked as being in a door.
    shared::WriteUseronAttribute(useronBbs, node, static_cast<uint8_t>(host.attribute | 1));
    claim_.Claim();
    // Whatever ends the call from here on, the claim is given back on the way out.
    room_.io.call.OnEnd([this](io::EndReason reason) { claim_.Release(reason); });
    room_.io.out.ClearScreen();
    room_.io.screens.Show(s.dirs.screen + "OPEN.ANS", false);
    room_.say.WaitForEnter();
    // The board's split screen for those who can have it; the others keep the line mode.
    if (!s.splitScreen || !room_.io.out.SplitOn()) room_.io.out.ClearScreen();
    ShowConferenceScreen(room_);
    ShowEarlierLines(room_, EarlierLines(room_));
    room_.say.InputPrompt();
    claim_.LogEntry();
    Announce(room_, PromptId::kJoined);
  } catch (const platform::FileError& e) {
    EndWithFailure(room_, e, core::Stage::kEntry, core::CallPhase::kStartUp);
  }
  idle_.KeyTaken(room_.io.clock().SecondsSinceMidnight());
}

void Conference::Run() {
  room_.io.keys.WakeOn(exchange_.wakeups.WakeFd());
  for (;;) {
    if (Pass()) continue;
    room_.io.keys.Idle(IdleWait());
  }
}

std::chrono::milliseconds Conference::IdleWait() const {
  if (exchange_.takeOver.RetrySoon()) return std::chrono::milliseconds(kRetryWaitMilliseconds);
  const std::chrono::milliseconds longest(kIdleWaitMilliseconds);
  // While the caller types on a line of its own, keys end the wait; only the looker has a look to
  // keep. The split screen shows what comes while he types.
  if (!line_.empty() && !room_.io.out.split() && !exchange_.wakeups.IsLooker()) return longest;
  return std::min(exchange_.NextLookIn(), longest);
}

bool Conference::Pass() {
  std::optional<KeyEvent> key;
  try {
    key = room_.io.keys.Poll();
    if (key) idle_.KeyTaken(room_.io.clock().SecondsSinceMidnight());
    if (key == KeyEvent::Alt(platform::scan::kAltC)) {
      room_.io.sysop.Chat();
      ShowConferenceScreen(room_);
      room_.say.InputPrompt();
      return true;
    }
    if (!room_.session.localMode) CheckIdle();
    if (room_.io.out.SplitResized()) {
      ShowConferenceScreen(room_);
      room_.say.InputPrompt();
      if (room_.io.out.split()) {
        room_.io.out.ShowTyped(line_);
      } else {
        room_.io.out.Print(line_);
      }
    }
    if (room_.io.out.split()) {
      if (key) TypeOnSplitScreen(*key);
    } else if (key == KeyEvent::Char(kBackspace)) {
      if (!line_.empty()) {
        room_.io.out.EraseChars(1);
        line_.pop_back();
      }
      return true;
    } else if (key == KeyEvent::Char(kEnter)) {
      HandleEnter();
      return true;
    } else if (key && key->kind == KeyEvent::Kind::kChar && key->code >= 32) {
      if (line_.size() >= kInputLineLimit) {
        room_.io.out.SendToCaller("\a");
      } else {
        const std::string typed(1, static_cast<char>(key->code));
        room_.io.out.Print(typed);
        line_ += typed;
      }
    }
  } catch (const platform::FileError& e) {
    EndWithFailure(room_, e, core::Stage::kNone);
  }
  // The sweep shows nothing, so it goes on while the caller types: the doors behind this one
  // in the ring count on it.
  const int now = room_.io.clock().SecondsSinceMidnight();
  const int every =
      room_.exchange.view.held() ? kNetworkDeadDoorSweepSeconds : kDeadDoorSweepSeconds;
  if (lastSweep_ < 0 || now < lastSweep_ || now - lastSweep_ >= every) {
    lastSweep_ = now;
    SweepDeadDoors(room_);
  }
  if (!line_.empty() && !room_.io.out.split()) {
    // Nothing of this door's is read while the caller types a line; the looker still looks for
    // the other doors of the machine.
    exchange_.PollSkipped();
    return key.has_value();
  }
  // What arrives while the poll runs wakes the next wait at once; a poll that showed something
  // needs no extra pass of its own.
  Poll();
  return key.has_value();
}

bool Conference::Poll() {
  return RunPoll(room_);
}

void Conference::CheckIdle() {
  for (;;) {
    switch (idle_.Check(room_.io.clock().SecondsSinceMidnight())) {
      case IdleStep::kNothing: return;
      case IdleStep::kWarn:
        room_.io.out.NewLines(1);
        room_.say.Line(PromptId::kIdleWarning);
        break;
      case IdleStep::kDisconnect:
        room_.io.out.NewLines(1);
        room_.say.Line(PromptId::kIdleDisconnect);
        room_.io.clock().Sleep(std::chrono::seconds(2));
        Leave(room_, io::EndReason::kInactivity);
    }
  }
}

void Conference::TypeOnSplitScreen(KeyEvent key) {
  if (key == KeyEvent::Char(kEnter)) {
    history_.Add(line_);
    // What was typed stays in the region as the line mode leaves it; a lone full stop stays on
    // the input row.
    if (shared::TrimBlanks(line_) != ".") room_.io.out.CommitTyped();
    HandleEnter();
    return;
  }
  std::optional<std::string> replaced;
  if (key == KeyEvent::Char(kBackspace)) {
    if (line_.empty()) return;
    line_.pop_back();
  } else if (key == KeyEvent::Char(kClearLine)) {
    line_.clear();
  } else if (key == KeyEvent::Extended(platform::scan::kUp)) {
    replaced = history_.Older(line_);
    if (!replaced) return;
  } else if (key == KeyEvent::Extended(platform::scan::kDown)) {
    replaced = history_.Newer();
    if (!replaced) return;
  } else if (key.kind == KeyEvent::Kind::kChar && key.code >= 32) {
    if (line_.size() >= kInputLineLimit) {
      room_.io.out.Bell();
      return;
    }
    line_ += static_cast<char>(key.code);
  } else {
    return;
  }
  if (replaced) line_ = std::move(*replaced);
  if (line_.size() > kInputLineLimit) line_.resize(kInputLineLimit);
  room_.io.out.ShowTyped(line_);
  room_.io.call.Tick();
}

void Conference::HandleEnter() {
  const std::string trimmed = shared::TrimBlanks(line_);
  const std::string upper = platform::AsciiUpper(trimmed);
  const char first = trimmed.empty() ? '\0' : trimmed.front();
  if (upper == "X") {
    AskExit();
  } else if (trimmed == "?") {
    line_.clear();
    ShowScreenThenConference(room_, "HELP.ANS", 2);
  } else if (trimmed.empty()) {
    line_.clear();
    room_.io.out.NewLines(1);
    ShowConferenceScreen(room_);
    room_.say.InputPrompt();
  } else if (upper == "MAIN") {
    line_.clear();
    ChangeChannelTo(room_, "MAIN");
  } else if (first == '/' && trimmed.size() > 1) {
    CommandLine command{line_ + " "};
    line_.clear();
    if (const CommandEntry* called = FindCommand(command.text, room_.Rights()))
      RunCommand(room_, *called, command);
  } else if (first != '.') {
    std::string spoken = std::move(line_);
    line_.clear();
    SpokenLine(room_, std::move(spoken));
  } else if (trimmed.size() > 1) {
    std::string directed = std::move(line_);
    line_.clear();
    SendDirected(room_, directed);
  }
  // A lone full stop does nothing and stays in the input line.
}

void Conference::AskExit() {
  room_.io.out.NewLines(1);
  room_.say.Text(PromptId::kLeaveQuestion);
  const KeyEvent answer = room_.io.keys.Wait();
  line_.clear();
  if (answer == KeyEvent::Char('Y') || answer == KeyEvent::Char('y')) {
    // A release may have come since the last poll.
    if (!StillForced(room_)) Leave(room_, io::EndReason::kLeft);
    room_.say.Colour(PromptId::kForcedCannotLeave);
    room_.say.Answer(PromptId::kForcedCannotLeave);
    return;
  }
  room_.io.out.NewLines(1);
  ShowConferenceScreen(room_);
  room_.say.InputPrompt();
}

}  // namespace parly::door::conference
