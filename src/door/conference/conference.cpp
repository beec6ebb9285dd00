#include "door/conference/conference.h"

#include <algorithm>

#include "door/conference/colour_codes.h"
#include "door/conference/exchange_format.h"
#include "door/startup/failure.h"
#include "platform/dos_file.h"
#include "shared/number_text.h"

namespace parly::door::conference {
namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr uint8_t kAltCScan = 46;

using shared::SecurityRight;

}  // namespace

Conference::Conference(startup::Session& session, io::DoorIO& io)
    : s_(session), io_(io), presence_(session.dirs.semaphore, &io.clock()) {}

void Conference::Enter() {
  io_.ClearScreen();
  io_.ShowFile(s_.dirs.screen + "OPEN.ANS", false);
  PromptText(1);
  WaitForEnter();
  io_.ClearScreen();
  ShowConferenceScreen();
  InputPrompt();
  s_.log.Event(io_.clock(), s_.userName + " enters PARLY.");
  AnnounceToChannel(47);
  idle_.KeyTaken(io_.clock().SecondsSinceMidnight());
}

void Conference::Run() {
  for (;;) {
    if (!Pass()) io_.Idle(std::chrono::milliseconds(kIdleWaitMilliseconds));
  }
}

bool Conference::Pass() {
  std::string key;
  try {
    stage_ = startup::stage::kNone;
    key = io_.PollKey();
    if (!key.empty()) idle_.KeyTaken(io_.clock().SecondsSinceMidnight());
    if (key.size() == 2 && key[0] == '\0' && static_cast<uint8_t>(key[1]) == kAltCScan) {
      io_.SysOpChat();
      ShowConferenceScreen();
      InputPrompt();
      return true;
    }
    if (!s_.localMode) CheckIdle();
    if (key.size() == 1 && key[0] == kBackspace) {
      if (!line_.empty()) {
        io_.EraseChars(1);
        line_.pop_back();
      }
      return true;
    }
    if (key.size() == 1 && key[0] == kEnter) {
      HandleEnter();
      return true;
    }
    if (!key.empty() && static_cast<uint8_t>(key[0]) >= 32) {
      if (line_.size() >= kInputLineLimit) {
        io_.SendToCaller("\a");
      } else {
        io_.PrintText(key);
        line_ += key;
      }
    }
  } catch (const platform::FileError& e) {
    EndWithFailure(e, stage_);
  }
  if (!line_.empty()) return !key.empty();
  // What arrives while the poll runs wakes the next wait at once; a poll that showed something
  // needs no extra pass of its own.
  Poll();
  return !key.empty();
}

void Conference::CheckIdle() {
  for (;;) {
    switch (idle_.Check(io_.clock().SecondsSinceMidnight())) {
      case IdleStep::kNothing: return;
      case IdleStep::kWarn:
        io_.NewLines(1);
        PromptLine(103);
        break;
      case IdleStep::kDisconnect:
        io_.NewLines(1);
        PromptLine(104);
        io_.clock().Sleep(std::chrono::seconds(2));
        Leave();
    }
  }
}

void Conference::HandleEnter() {
  std::string trimmed = shared::TrimBlanks(line_);
  std::string upper = UpperCase(trimmed);
  char first = trimmed.empty() ? '\0' : trimmed.front();
  if (upper == "X") {
    AskExit();
  } else if (trimmed == "?") {
    line_.clear();
    ShowHelp();
  } else if (trimmed.empty()) {
    line_.clear();
    io_.NewLines(1);
    ShowConferenceScreen();
    InputPrompt();
  } else if (upper == "MAIN") {
    line_.clear();
    ChangeChannel("MAIN");
  } else if (first == '/' && trimmed.size() > 1) {
    std::string command = line_ + " ";
    line_.clear();
    RunCommand(DispatchCode(command, s_.rights), command);
  } else if (first != '.') {
    std::string spoken = std::move(line_);
    line_.clear();
    SpokenLine(std::move(spoken));
  } else if (trimmed.size() > 1) {
    std::string directed = std::move(line_);
    line_.clear();
    SendDirected(directed);
  }
  // A lone full stop does nothing and stays in the input line.
}

void Conference::AskExit() {
  io_.NewLines(1);
  PromptText(14);
  std::string answer = io_.WaitKey();
  if (answer == "Y" || answer == "y") {
    if (!s_.forced) Leave();
    Colour(107);
    io_.NewLines(1);
    PromptLine(107);
    line_.clear();
    InputPrompt();
    return;
  }
  line_.clear();
  io_.NewLines(1);
  ShowConferenceScreen();
  InputPrompt();
}

void Conference::ShowHelp() {
  io_.ShowFile(s_.dirs.screen + "HELP.ANS", false);
  PromptText(1);
  WaitForEnter();
  io_.NewLines(2);
  ShowConferenceScreen();
  InputPrompt();
}

void Conference::WaitForEnter() {
  while (io_.WaitKey() != "\r") {
  }
}

void Conference::RunCommand(Command command, const std::string& line) {
  auto argument = [&line](size_t from) {
    return shared::TrimBlanks(std::string_view(line).substr(std::min(from, line.size())));
  };
  switch (command) {
    case Command::kActionList: ShowActionList(); break;
    case Command::kChannel: ChangeChannel(argument(2)); break;
    case Command::kDateTime: ShowDateTime(); break;
    case Command::kHide: ToggleHide(); break;
    case Command::kBusy: ToggleBusy(); break;
    case Command::kZap: Zap(argument(2)); break;
    case Command::kPrivateLine: SendPrivate(line); break;
    case Command::kNone:
    case Command::kForce:
    case Command::kPicture:
    case Command::kGlobalPage:
    case Command::kUserPage:
    case Command::kScan:
    case Command::kBio:
    case Command::kRelease:
    case Command::kSysOpPage:
      // Paging, the board scan, bios, pictures and forcing come with their own features.
      break;
  }
}

bool Conference::OwnFileMayBeThere(std::string_view fileName) const {
  return !ownFiles_ ||
         std::find(ownFiles_->begin(), ownFiles_->end(), UpperCase(fileName)) != ownFiles_->end();
}

bool Conference::Poll(int fromStage) {
  bool shown = false;
  int stage = fromStage;
  // One look at the directory tells which of this node's files are there; a missing file is
  // then missing without a look-up of its own (each costs a directory search).
  ownFiles_ = platform::ListDirectory(s_.dirs.semaphore);
  if (ownFiles_) {
    std::vector<std::string> own;
    for (const std::string& name : *ownFiles_) {
      if (ConcernsNode(name, s_.node)) own.push_back(UpperCase(name));
    }
    ownFiles_ = std::move(own);
  }
  while (stage != 0) {
    try {
      stage_ = stage;
      stage = PollStep(stage, shown);
    } catch (const platform::FileError& e) {
      startup::Reaction reaction = startup::DecideFailure(e.number(), stage_);
      switch (reaction.kind) {
        case startup::ReactionKind::kContinueAt: stage = reaction.nextStage; break;
        case startup::ReactionKind::kTopOfLoop: stage = 0; break;
        case startup::ReactionKind::kPictureMissing:
          PromptLine(66);
          io_.NewLines(1);
          InputPrompt();
          stage = 0;
          shown = true;
          break;
        case startup::ReactionKind::kEndDoor:
        case startup::ReactionKind::kUnexpected:
          startup::EndDoorWithFailure(s_, io_, reaction, e.number(), stage_);
      }
    }
  }
  return shown;
}

int Conference::PollStep(int stage, bool& shown) {
  switch (stage) {
    case startup::stage::kMessages: return PollMessages(shown);
    case startup::stage::kNodeMessages:
      // The host's node messages are shown by the paging feature; until then the poll goes on.
      return startup::stage::kActions;
    case startup::stage::kActions: return PollActions(shown);
    case startup::stage::kExitSemaphore: return PollExitSemaphore();
    default: return 0;
  }
}

void Conference::EndWithFailure(const platform::FileError& error, int stage) {
  startup::EndDoorWithFailure(s_, io_, startup::DecideFailure(error.number(), stage),
                              error.number(), stage);
}

}  // namespace parly::door::conference
