// The conference: the main loop and what a caller does in it (talk, commands, presence), and the
// polling of the files through which the other nodes reach this one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door/conference/dispatch.h"
#include "door/conference/idle_guard.h"
#include "door/conference/useron_ply.h"
#include "door/io/door_io.h"
#include "door/startup/error_table.h"
#include "door/startup/session.h"

namespace parly::door::conference {

struct Toggle;

// The input line holds at most this many characters; keys beyond it are answered with a bell.
constexpr size_t kInputLineLimit = 4096;
// The who-is-here list pauses after every this many entries.
constexpr int kWhoIsHerePage = 20;
// Between passes with nothing to do the loop waits this long at most for an event.
constexpr int kIdleWaitMilliseconds = 1000;

class Conference {
 public:
  Conference(startup::Session& session, io::DoorIO& io);

  // Entering, after the presence record is written: OPEN.ANS, Enter, the conference screen and
  // the input prompt, the log line, the arrival notice, the idle clock.
  void Enter();
  // The main loop; ends through Leave or DoorExit (both throw io::DoorEnded).
  [[noreturn]] void Run();
  // One pass of the loop. Returns whether it took a key (then the next key is taken at once);
  // otherwise the loop waits for the next event.
  bool Pass();

  void ShowConferenceScreen();
  void InputPrompt();
  // Leaving: the presence record freed, the departure notice, the log line, DoorExit.
  [[noreturn]] void Leave();

  // The features, as the loop runs them.
  void RunCommand(Command command, const std::string& line);
  void SpokenLine(std::string line);
  void SendPlain(const std::string& text);
  void SendDirected(std::string_view line);
  void SendPrivate(std::string_view line);
  void AnnounceToChannel(int promptNumber);
  void ChangeChannel(std::string_view text);
  void ToggleBusy();
  void ToggleHide();
  void ShowDateTime();
  void Zap(std::string_view argument);
  void ShowActionList();

  // The poll from `fromStage` on: messages (50), host messages (60), actions (70), exit
  // semaphore (110). Returns true when it showed anything. A failure goes to the error table.
  bool Poll(int fromStage = startup::stage::kMessages);
  // False when this poll's look at the directory did not find the file.
  bool OwnFileMayBeThere(std::string_view fileName) const;

  const std::string& inputLine() const { return line_; }
  PresenceFile& presence() { return presence_; }

 private:
  // One poll step: returns the next stage, or 0 when the pass ends.
  int PollStep(int stage, bool& shown);
  int PollMessages(bool& shown);
  int PollActions(bool& shown);
  int PollExitSemaphore();
  // Takes the own exchange file over under its private name; the lines it held. `takenWaiting`
  // says whether a taken file may still wait to be read (at first, one left by an earlier call).
  std::vector<std::string> TakeOver(const std::string& fileName, bool& takenWaiting);
  void HandleEnter();
  void AskExit();
  void ShowHelp();
  void WaitForEnter();
  // Appends to another node's exchange file, retrying while that node's door holds it; tells the
  // caller when it could not. Returns whether the lines were written.
  bool Deliver(const std::string& fileName, const std::vector<std::string>& lines);
  void CheckIdle();
  void ApplyToggle(const Toggle& toggle);

  void Colour(int prompt);
  void PromptLine(int prompt);
  void PromptText(int prompt);
  std::string NotFoundLine(std::string_view typed) const;
  [[noreturn]] void EndWithFailure(const platform::FileError& error, int stage);

  startup::Session& s_;
  io::DoorIO& io_;
  PresenceFile presence_;
  std::string line_;
  IdleGuard idle_;
  int stage_ = startup::stage::kNone;
  bool messagesTaken_ = true;
  bool actionsTaken_ = true;
  // The node's own files that this poll's one look at the directory found (upper-cased), or
  // nullopt when the directory could not be read: every file is then tried as it comes.
  std::optional<std::vector<std::string>> ownFiles_;
  std::string actionColour_;  // the colour of the last matched action, for the whole call
};

}  // namespace parly::door::conference
