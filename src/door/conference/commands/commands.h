// The conference's "/" commands: each is a free function over the Room, in a file of its own,
// listed in the command table beside the dispatch table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "door/conference/room.h"

namespace parly::door::conference {

// A command line as typed, with the one space the loop appends.
struct CommandLine {
  std::string text;
  // The text from position `from` on (none past the end), without blanks at either end.
  std::string Argument(size_t from) const;
  // The characters from position `from` up to the first blank behind them, without blanks.
  std::string FirstWord(size_t from) const;
};

// /G code name: the code is the one character at the fourth position, the name the text from the
// sixth on.
struct PictureRequest {
  std::string code;
  std::string name;
};
PictureRequest ParsePictureRequest(const CommandLine& line);
// /R name: the name whose bio is asked for, upper-cased (every word of it: the board's callers
// mostly have names of two words).
std::string BioName(const CommandLine& line);
// /P name message: the name is the first word after "/P ", the message the rest of the line.
struct UserPage {
  std::string name;
  std::string message;
};
UserPage ParseUserPage(const CommandLine& line);

void ShowActionList(Room& room, const CommandLine& line);   // /A
void ChangeChannel(Room& room, const CommandLine& line);    // /C n
void ShowDateTime(Room& room, const CommandLine& line);     // /D
void ToggleHide(Room& room, const CommandLine& line);       // /H
void ToggleBusy(Room& room, const CommandLine& line);       // /B
void Zap(Room& room, const CommandLine& line);              // /Z name
void SendPrivateLine(Room& room, const CommandLine& line);  // /name text (Whisper)
void ShowBio(Room& room, const CommandLine& line);          // /R name
void SendPicture(Room& room, const CommandLine& line);      // /G code name
void ScanBoard(Room& room, const CommandLine& line);        // /S
void PageUser(Room& room, const CommandLine& line);         // /P name message
void PageAll(Room& room, const CommandLine& line);          // /M message
void Force(Room& room, const CommandLine& line);            // /F name
void Release(Room& room, const CommandLine& line);          // /U name
void PageSysOp(Room& room, const CommandLine& line);        // /SP reason

// A channel change by its text ("MAIN" typed alone comes here too).
void ChangeChannelTo(Room& room, std::string_view text);

}  // namespace parly::door::conference
