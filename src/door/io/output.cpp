// Output to the caller and the local screen, and the colour codes of the three terminal kinds.
#include <array>
#include <string>

#include "door/io/door_io.h"
#include "platform/pc_colour.h"
#include "screen/local_screen.h"

namespace parly::door::io {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kErase = "\b \b";
constexpr std::string_view kBoldOn = "\x1b[1m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kAnsiClear = "\x1b[2J\x1b[H";

// ESC "[" base + the ANSI number of PC colour `pc` "m": base 30 sets the foreground, 40 the
// background.
std::string AnsiColour(int base, int pc) {
  return "\x1b[" + std::to_string(base + platform::AnsiColourOfPc(pc)) + "m";
}

}  // namespace

void DoorIO::Draw(std::string_view text) {
  screen_->Emulate(text);
  deps_.display.SetCursor(screen_->cursorRow(), screen_->cursorColumn());
}

void DoorIO::PrintText(std::string_view text) {
  SendToCaller(text);
  Draw(text);
  StatusTick();
  Render();
}

void DoorIO::PrintLine(std::string_view text) {
  std::string line(text);
  line += kCrLf;
  PrintText(line);
}

void DoorIO::MirrorText(std::string_view text) {
  SendToCaller(text);
  Draw(text);
  Render();
}

void DoorIO::SendToCaller(std::string_view text) {
  if (!LineOpen() || text.empty()) return;
  if (batchDepth_ == 0) {
    SendHeld();
    line_->Send(text);
    return;
  }
  held_ += text;
  if (held_.size() >= 4096) SendHeld();
}

void DoorIO::EchoLocal(std::string_view text) {
  Draw(text);
  Render();
}

void DoorIO::NewLines(int n) {
  for (int i = 0; i < n; ++i) PrintText(kCrLf);
}

void DoorIO::EraseChars(int n) {
  for (int i = 0; i < n; ++i) PrintText(kErase);
}

void DoorIO::SetColour(int foreground, int background) {
  if (terminalKind_ == 1) {
    const int current = screen_->attribute() % 16;
    if (current != foreground) {
      // Only a reset takes the bright bit away again, and it resets the background too.
      if (current <= 7 && foreground >= 8) {
        PrintText(kBoldOn);
      } else if (current >= 8 && foreground <= 7) {
        PrintText(kReset);
      }
      PrintText(AnsiColour(30, foreground));
    }
    if (screen_->attribute() / 16 != background) PrintText(AnsiColour(40, background));
  } else if (terminalKind_ >= 2) {
    const int wanted = background * 16 + foreground;
    if (wanted != screen_->attribute()) {
      const char avatar[] = {22, 1, static_cast<char>(wanted & 255)};
      PrintText(std::string_view(avatar, sizeof avatar));
    }
  }
}

std::string DoorIO::ForTerminal(std::string_view text) const {
  // A form feed only moves an xterm down a line; an ANSI terminal is cleared by sequences.
  if (terminalKind_ != 1 || !text.starts_with('\f')) return std::string(text);
  return std::string(kAnsiClear) + std::string(text.substr(1));
}

void DoorIO::ClearScreen() {
  if (terminalKind_ == 1) {
    PrintText(std::string(kReset) + std::string(kAnsiClear));
  } else {
    PrintText("\f");
  }
  StatusTick();
  StatusRedraw();
}

}  // namespace parly::door::io
