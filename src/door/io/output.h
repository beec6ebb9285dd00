// What the caller is shown: each text goes to the caller's line and, in the same call, to the
// local screen through LocalScreen, which the sysop's console mirrors. Texts are byte strings in
// the PC code page.
#pragma once

#include <string>
#include <string_view>

#include "door/io/io_tables.h"
#include "door/io/sysop_views.h"
#include "platform/caller_line.h"
#include "platform/text_display.h"

namespace parly::door::io {

class Call;

class Output {
 public:
  // `line` is null when no caller's line is in use (local mode); `views` are where the sysop sees
  // the display. Clears the local screen. Every text shown ticks `call`'s clock.
  Output(platform::TextDisplay& display, SysOpViews views, platform::CallerLine* line,
         int terminalKind, const IoSettings& settings, Call& call);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Print(std::string_view text);         // to the caller, then the local screen, then the tick
  void PrintLine(std::string_view text);     // Print of the text and CR LF
  void Mirror(std::string_view text);        // Print without the tick
  void SendToCaller(std::string_view text);  // the line only
  void EchoLocal(std::string_view text);     // the local screen only
  void NewLines(int n);
  void EraseChars(int n);
  // Colour change in the form the caller's terminal understands, sent only when it changes.
  void SetColour(int foreground, int background);
  // ANSI callers get the erase and the cursor home: an ANSI-BBS terminal homes the cursor on the
  // erase alone, an xterm does not. The other kinds get a form feed. The status rows are drawn
  // again.
  void ClearScreen();
  // A text that opens with a form feed, as the caller's terminal clears its screen.
  std::string ForTerminal(std::string_view text) const;

  // Sends what is held back for the caller and mirrors the display onto the sysop's views.
  void Flush();
  // Drops what is held back and what the line has not sent yet.
  void Purge();

  // The local screen alone, for the sysop's shell: cleared with the emulator's cursor home, and
  // the cursor placed (where the emulator's window lets it go).
  void ClearLocal();
  void MoveLocalCursor(int row, int column);

  // 0 ASCII, 1 ANSI, 2 or more AVATAR.
  int terminalKind() const { return terminalKind_; }

  // While one lives, what is shown goes to the caller in one write when the last one ends (or
  // at a wait, or once 4 KB are held) instead of a write per colour change and text: a pty or a
  // socket pays per write, and a door receiving many lines pays it many times.
  class Batch {
   public:
    explicit Batch(Output& out) : out_(out) { ++out_.batchDepth_; }
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Output& out_;
  };

 private:
  void Draw(std::string_view text);
  // The display mirrored onto the sysop's views, unless a batch is open.
  void Render();
  void SendHeld();

  platform::TextDisplay& display_;
  SysOpViews views_;
  platform::CallerLine* line_;
  const int terminalKind_;
  Call& call_;
  screen::LocalScreen screen_;
  int batchDepth_ = 0;
  std::string held_;  // the caller's output of the open batches
};

}  // namespace parly::door::io
