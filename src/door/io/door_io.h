// The door's terminal I/O: everything it shows and reads. Output goes to the caller's line and,
// in the same call, to the local screen through LocalScreen; keys come from the caller and from
// the sysop's console; the call's clock, the two status rows, the sysop's Alt keys and screen
// files with paging live here too. One object, built once by InitDoorIO.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/io/io_tables.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/event_wait.h"
#include "platform/keyboard.h"
#include "platform/text_display.h"

namespace parly::platform {
class TerminalConsole;
}

namespace parly::door::io {

// Thrown by DoorExit once the call is wound up (colours reset, line closed); the program's
// main catches it and ends with exit code 0.
struct DoorEnded {};

struct DoorIODeps {
  platform::TextDisplay& display;
  platform::Keyboard& keyboard;
  platform::Clock& clock;
  platform::EventWait& wait;
  // Opens the caller's line; asked only when the port is not 0.
  std::function<std::unique_ptr<platform::CallerLine>()> openLine;
  // The sysop's terminal the display is mirrored onto; null when there is none.
  platform::TerminalConsole* console = nullptr;
};

class DoorIO {
 public:
  DoorIO(const IoTexts& texts, const IoSettings& settings, DoorIODeps deps);
  ~DoorIO();
  DoorIO(const DoorIO&) = delete;
  DoorIO& operator=(const DoorIO&) = delete;

  // Output. Texts are byte strings in the PC code page.
  void PrintText(std::string_view text);   // to the caller, then the local screen, then StatusTick
  void PrintLine(std::string_view text);   // PrintText of the text and CR LF
  void MirrorText(std::string_view text);  // PrintText without the StatusTick
  void SendToCaller(std::string_view text);  // the line only
  void EchoLocal(std::string_view text);     // the local screen only
  void NewLines(int n);
  void EraseChars(int n);
  // Colour change in the form the caller's terminal understands, sent only when it changes.
  void SetColour(int foreground, int background);
  // ANSI callers get the erase and the cursor home: an ANSI-BBS terminal homes the cursor on the
  // erase alone, an xterm does not. The other kinds get a form feed.
  void ClearScreen();

  // Keys from either keyboard: the caller's bytes are characters; the local keyboard also gives
  // extended keys, and Alt+C, which the conference acts on (the other Alt keys are the sysop's
  // and are served here).
  std::optional<platform::KeyEvent> PollKey();
  bool KeyReady();
  // The local keyboard's next key, without the caller's; the sysop's Alt keys stay waiting.
  std::optional<platform::KeyEvent> LocalKey() { return TakeLocalKey(false); }
  platform::KeyEvent WaitKey();  // with the inactivity guard
  // A key taken by a prompt that it ends but does not answer: the next PollKey hands it over
  // again, so what the caller began typing is not lost.
  void KeepKey(platform::KeyEvent key) { keptKey_ = key; }
  void PurgeInput();
  void PurgeOutput();

  // Clock and status rows.
  void StatusTick();
  void StatusRedraw();
  void StatusMessage(std::string_view text);
  int MinutesLeft();
  [[noreturn]] void TimeExceeded();
  void HangUp();
  [[noreturn]] void NoCarrierExit();
  [[noreturn]] void DoorExit();  // throws DoorEnded
  // Run once by DoorExit, whatever ends the call, before the line is closed; must not throw.
  void OnExit(std::function<void()> hook) { onExit_ = std::move(hook); }
  // Run at every pause of a wait the conference loop does not see (a key prompt, a --More--, a
  // chat, a shell): whatever the loop does between waits stops being done for now.
  void OnLongWait(std::function<void()> hook) { onLongWait_ = std::move(hook); }

  // The sysop's functions.
  void LocalKeys();
  void SysOpChat();
  void DosShell();

  // Screen files.
  void ShowFile(std::string_view dosPath, bool pauseOnly);
  std::string MorePrompt();
  void DataFileNotFound();

  // 0 ASCII, 1 ANSI, 2 or more AVATAR.
  int terminalKind() const { return terminalKind_; }
  platform::LineKind lineKind() const { return lineKind_; }
  platform::Clock& clock() { return deps_.clock; }
  const IoSettings& settings() const { return settings_; }
  // Set once a chat or a shell has run.
  bool afterChatOrShell() const { return afterChatOrShell_; }
  bool chatRunning() const { return chatRunning_; }
  const IoTexts& texts() const { return texts_; }
  // Waits for an event (a key, the line, the semaphore directory) or the timeout, after showing
  // the sysop the display as it stands. For the conference loop's idle passes.
  void Idle(std::chrono::milliseconds timeout);
  // Sends what is held back for the caller and mirrors the display onto the sysop's console
  // (nothing without one).
  void Flush();
  // While one lives, what is shown goes to the caller in one write when the last one ends (or
  // at a wait, or once 4 KB are held) instead of a write per colour change and text: a pty or a
  // socket pays per write, and a door receiving many lines pays it many times.
  class OutputBatch {
   public:
    explicit OutputBatch(DoorIO& io) : io_(io) { ++io_.batchDepth_; }
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

   private:
    DoorIO& io_;
  };
  // Another descriptor whose input ends the waits (the door's wake-up endpoint).
  void WakeOn(int fd) {
    if (fd >= 0) deps_.wait.AddFd(fd);
  }

 private:
  friend std::unique_ptr<DoorIO> InitDoorIO(const IoTexts&, const IoSettings&, DoorIODeps, int&,
                                            int, int&);
  void Start(int& lineKindRequest);

  bool LineOpen() const { return line_ != nullptr && lineKind_ != platform::LineKind::kLocal; }
  void Draw(std::string_view text);
  // The display mirrored onto the console, unless a batch is open.
  void Render();
  void SendHeld();
  // A text that opens with a form feed, as the caller's terminal clears its screen.
  std::string ForTerminal(std::string_view text) const;
  void PutStatusText(int row, int column, std::string_view text);
  // Clock seconds since the first reading, counting on across midnight.
  long CallSecond();
  long SecondsLeft();
  void GiveUpTimeSlice();
  void LongWaitBegins() {
    if (onLongWait_) onLongWait_();
  }
  void InactivityGuard();
  // The carrier sample, the sysop's Alt keys and the carrier action; with leaveChatKey an
  // Alt+C stays in the keyboard for PollKey to hand over.
  void ServeSysOpKeys(bool leaveChatKey);
  void DispatchSysOpKey(uint8_t scan);
  // The local keyboard's next key; an Alt key only with `altKeys`.
  std::optional<platform::KeyEvent> TakeLocalKey(bool altKeys);
  void Pause();

  IoTexts texts_;
  IoSettings settings_;
  DoorIODeps deps_;
  std::unique_ptr<screen::LocalScreen> screen_;
  std::unique_ptr<platform::CallerLine> line_;
  platform::LineKind lineKind_ = platform::LineKind::kLocal;
  int terminalKind_ = 0;
  std::string speedText_;
  long limit_ = 0;      // clock seconds of the call
  long startMark_ = 0;  // call second of the start, minus 1; moved by the time keys
  uint32_t lastClockSecond_ = 0;
  long dayOffset_ = 0;  // clock seconds of the midnights passed since the first reading
  bool clockStarted_ = false;
  bool timeWarned_ = false;
  std::function<void()> onExit_;
  std::function<void()> onLongWait_;
  bool afterChatOrShell_ = false;
  bool chatRunning_ = false;
  int batchDepth_ = 0;
  std::string held_;  // the caller's output of the open batches
  std::optional<platform::KeyEvent> keptKey_;
};

// Copies the tables, learns the terminal kind, port and minutes from the graphics, port and
// minutes texts,
// opens the caller's line (unless the port is 0), starts the clock and draws the status rows.
// lineKindRequest comes back as -1 local, 0 a line a driver carries (a stream), 1 a serial
// device; which line a call gets is decided by openLine, so the value passed in is not read.
// The line never sets flow control or an interrupt line: handshake is not used and
// interruptLine comes back as it went in.
std::unique_ptr<DoorIO> InitDoorIO(const IoTexts& texts, const IoSettings& settings,
                                   DoorIODeps deps, int& lineKindRequest, int handshake,
                                   int& interruptLine);

}  // namespace parly::door::io
