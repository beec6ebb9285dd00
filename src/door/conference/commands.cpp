// The caller's own commands: channel, busy and hide, date and time, zap, the action list; and
// leaving through the exit semaphore.
#include <cstdio>

#include "door/conference/channel.h"
#include "door/conference/conference.h"
#include "door/io/text_ops.h"
#include "platform/dos_file.h"
#include "shared/exit_semaphore.h"
#include "shared/useron_bbs.h"

namespace parly::door::conference {
namespace {

using shared::SecurityRight;

std::string UseronBbsPath(const startup::Session& s) {
  return s.dirs.ra + "USERON.BBS";
}

}  // namespace

void Conference::ChangeChannel(std::string_view text) {
  std::optional<int> channel = ChannelFromText(text);
  if (!channel || *channel == s_.channel) {
    io_.NewLines(1);
    PromptLine(channel ? 55 : 48);
    InputPrompt();
    return;
  }
  AnnounceToChannel(51);
  s_.channel = *channel;
  AnnounceToChannel(47);
  PresenceRecord own = presence_.Read(s_.nodeNumber);
  own.channel = static_cast<uint8_t>(s_.channel);
  presence_.Write(s_.nodeNumber, own);
  io_.NewLines(1);
  if (s_.channel == 0) {
    PromptLine(50);
  } else {
    Colour(49);
    io_.PrintLine(s_.prompt(49).text + " " + io::NumText(s_.channel) + ".");
  }
  InputPrompt();
}

// Busy and hide change the same two things: a presence flag and a USERON.BBS attribute bit.
struct Toggle {
  bool startup::Session::*state;
  uint8_t presenceFlag;
  uint8_t attributeBit;
  int promptOn;
  int promptOff;
};
constexpr Toggle kBusy{&startup::Session::busy, presence_flag::kBusy, shared::kUseronBusy, 69, 70};
constexpr Toggle kHide{&startup::Session::hidden, presence_flag::kHidden, shared::kUseronHidden, 67,
                       68};

void Conference::ToggleBusy() {
  ApplyToggle(kBusy);
}
void Conference::ToggleHide() {
  ApplyToggle(kHide);
}

void Conference::ApplyToggle(const Toggle& t) {
  PresenceRecord own = presence_.Read(s_.nodeNumber);
  shared::UseronRecord host = shared::ReadUseronRecord(UseronBbsPath(s_), s_.nodeNumber);
  bool on = !(s_.*t.state);
  s_.*t.state = on;
  s_.flags = on ? (s_.flags | t.presenceFlag) : (s_.flags & ~t.presenceFlag);
  uint8_t attribute = on ? (host.attribute | t.attributeBit) : (host.attribute & ~t.attributeBit);
  own.flags = s_.flags;
  presence_.Write(s_.nodeNumber, own);
  shared::WriteUseronAttribute(UseronBbsPath(s_), s_.nodeNumber, attribute);
  io_.NewLines(1);
  PromptLine(on ? t.promptOn : t.promptOff);
  InputPrompt();
}

void Conference::ShowDateTime() {
  platform::LocalDateTime now = io_.clock().Now();
  int weekday = platform::Weekday(now.year, now.month, now.day);
  io_.NewLines(1);
  PromptText(21);
  Colour(10);
  io_.PrintText(s_.prompt(10).text + " ");
  Colour(23 + weekday);
  io_.PrintText(s_.prompt(23 + weekday).text + " - ");
  Colour(29 + now.month);
  io_.PrintLine(s_.prompt(29 + now.month).text + " " + io::NumText(now.day) + ", " +
                io::NumText(now.year));
  PromptText(22);
  Colour(10);
  io_.PrintText(s_.prompt(10).text + " ");
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  io_.PrintLine(time);
  PromptText(1);
  WaitForEnter();
  io_.NewLines(1);
  InputPrompt();
}

void Conference::Zap(std::string_view argument) {
  uint32_t node = shared::FindNodeByName(shared::LoadUseron(UseronBbsPath(s_)), argument, true);
  io_.NewLines(1);
  if (node == 0) {
    PromptLine(52);
  } else {
    platform::WriteLines(s_.SemaphorePath(shared::ExitSemaphoreName(
                             io::NumText(static_cast<int>(node)), s_.config.recycleErrorlevel)),
                         {"Zapping User"});
    PromptLine(60);
  }
  InputPrompt();
}

void Conference::ShowActionList() {
  io_.ShowFile(s_.dirs.screen + "ACTIONS.ANS", false);
  PromptText(1);
  WaitForEnter();
  io_.NewLines(1);
  ShowConferenceScreen();
  InputPrompt();
}

int Conference::PollExitSemaphore() {
  const std::string name = shared::ExitSemaphoreName(s_.node, s_.config.recycleErrorlevel);
  if (!OwnFileMayBeThere(name))
    throw platform::FileError(platform::DosError::kFileNotFound, s_.SemaphorePath(name));
  platform::DosFile::Open(s_.SemaphorePath(name), platform::OpenFor::kInput,
                          platform::ShareMode::kDenyNone)
      .Close();
  Leave();
}

void Conference::Leave() {
  presence_.Write(s_.nodeNumber, PresenceRecord::Free());
  AnnounceToChannel(51);
  s_.log.Event(io_.clock(), s_.userName + " leaves PARLY.");
  io_.DoorExit();
}

}  // namespace parly::door::conference
