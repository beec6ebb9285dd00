// The sysop's Alt keys at the local console, the carrier watch and the shell.
#include "door/io/door_io.h"
#include "platform/console_shell.h"
#include "platform/process_signals.h"
#include "screen/local_screen.h"

namespace parly::door::io {

namespace {

constexpr std::string_view kNoShell = "\r\nNo command interpreter could be started.\r\n";

}  // namespace

void DoorIO::LocalKeys() {
  ServeSysOpKeys(/*leaveChatKey=*/false);
}

void DoorIO::ServeSysOpKeys(bool leaveChatKey) {
  if (platform::TerminateRequested()) DoorExit();
  bool carrierLost = false;
  if (settings_.carrierWatch == 1) {
    carrierLost = platform::HangupSignalled() || (LineOpen() && line_->CarrierLost());
    // In local mode the sysop's terminal is the call: when it goes away the call is over.
    if (lineKind() == platform::LineKind::kLocal && deps_.console != nullptr &&
        deps_.console->HasGoneAway())
      carrierLost = true;
  }
  for (;;) {
    std::optional<platform::KeyEvent> key = deps_.keyboard.Peek();
    if (!key || key->kind != platform::KeyEvent::Kind::kAlt) break;
    if (leaveChatKey && key->code == platform::scan::kAltC) break;
    deps_.keyboard.Take();
    DispatchSysOpKey(key->code);
  }
  if (carrierLost) NoCarrierExit();
}

void DoorIO::DispatchSysOpKey(uint8_t scan) {
  // Lambdas of a member have its access, so the table can reach the call's private state.
  struct SysOpKey {
    uint8_t scan;
    bool (*allowed)(const DoorIO&);
    void (*act)(DoorIO&);
  };
  constexpr auto always = [](const DoorIO&) { return true; };
  constexpr auto exitKeysAllowed = [](const DoorIO& io) {
    return io.settings_.exitKeysAllowed == 1;
  };
  constexpr auto timeKeysAllowed = [](const DoorIO& io) {
    return io.settings_.timeKeysAllowed == 1 && io.settings_.clockRunning != 0;
  };
  static constexpr SysOpKey kKeys[] = {
      {platform::scan::kAltR, exitKeysAllowed, [](DoorIO& io) { io.DoorExit(); }},
      {platform::scan::kAltX, exitKeysAllowed, [](DoorIO& io) { io.DoorExit(); }},
      {platform::scan::kAltH, always,
       [](DoorIO& io) {
         io.HangUp();
         io.DoorExit();
       }},
      {platform::scan::kAltJ, always, [](DoorIO& io) { io.DosShell(); }},
      {platform::scan::kAltMinus, timeKeysAllowed, [](DoorIO& io) { io.startMark_ -= 60; }},
      {platform::scan::kAltEquals, timeKeysAllowed,
       [](DoorIO& io) {
         io.startMark_ += 60;
         if (io.startMark_ > 60) io.timeWarned_ = false;
       }},
      {platform::scan::kAltC, [](const DoorIO& io) { return !io.chatRunning_; },
       [](DoorIO& io) { io.SysOpChat(); }},
  };
  for (const SysOpKey& key : kKeys) {
    if (key.scan == scan) {
      if (key.allowed(*this)) key.act(*this);
      return;
    }
  }
}

void DoorIO::DosShell() {
  PrintLine("\r\n" + texts_[text::kShellStarted]);
  deps_.display.Clear();
  screen_->SetCursor(1, 1);
  EchoLocal("\r\n" + texts_[text::kShellHint]);
  screen_->SetCursor(settings_.shellCursorRow, 1);
  deps_.display.SetCursor(screen_->cursorRow(), screen_->cursorColumn());
  Flush();
  LongWaitBegins();
  // Without a console (the caller on standard input and output) there is no shell to run;
  // the sysop is told and the call goes on.
  if (!platform::RunShell(deps_.console)) EchoLocal(kNoShell);
  afterChatOrShell_ = true;
  StatusRedraw();
  StatusTick();
  screen_->SetCursor(1, 1);
  deps_.display.SetCursor(1, 1);
  PrintLine("\r\n" + texts_[text::kShellReturned]);
}

}  // namespace parly::door::io
