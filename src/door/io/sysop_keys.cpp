// The sysop's Alt keys at the local console, the carrier watch and the shell.
#include "door/io/door_io.h"
#include "door/io/local_screen.h"
#include "platform/console_shell.h"
#include "platform/line_signals.h"

namespace parly::door::io {

namespace {

constexpr std::string_view kNoShell = "\r\nNo command interpreter could be started.\r\n";

struct SysOpKey {
  uint8_t scan;
  bool (*allowed)(const IoSettings&);
  void (*act)(DoorIO&);
};

bool Always(const IoSettings&) {
  return true;
}
bool ExitKeysAllowed(const IoSettings& s) {
  return s[setting::kExitKeysAllowed] == 1;
}
bool TimeKeysAllowed(const IoSettings& s) {
  return s[setting::kTimeKeysAllowed] == 1 && s[setting::kClockRunning] != 0;
}
bool NoChatRunning(const IoSettings& s) {
  return s[setting::kChatRunning] == 0;
}

}  // namespace

void DoorIO::LocalKeys() {
  ServeSysOpKeys(/*leaveChatKey=*/false);
}

void DoorIO::ServeSysOpKeys(bool leaveChatKey) {
  if (platform::TerminateRequested()) DoorExit();
  bool carrierLost = false;
  if (settings_[setting::kCarrierWatch] == 1) {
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
  static constexpr SysOpKey kKeys[] = {
      {platform::scan::kAltR, ExitKeysAllowed, [](DoorIO& io) { io.DoorExit(); }},
      {platform::scan::kAltX, ExitKeysAllowed, [](DoorIO& io) { io.DoorExit(); }},
      {platform::scan::kAltH, Always,
       [](DoorIO& io) {
         io.HangUp();
         io.DoorExit();
       }},
      {platform::scan::kAltJ, Always, [](DoorIO& io) { io.DosShell(); }},
      {platform::scan::kAltMinus, TimeKeysAllowed, [](DoorIO& io) { io.startMark_ -= 60; }},
      {platform::scan::kAltEquals, TimeKeysAllowed,
       [](DoorIO& io) {
         io.startMark_ += 60;
         if (io.startMark_ > 60) io.timeWarned_ = false;
       }},
      {platform::scan::kAltC, NoChatRunning, [](DoorIO& io) { io.SysOpChat(); }},
  };
  for (const SysOpKey& key : kKeys) {
    if (key.scan == scan) {
      if (key.allowed(settings_)) key.act(*this);
      return;
    }
  }
}

void DoorIO::DosShell() {
  PrintLine("\r\n" + texts_[text::kShellStarted]);
  deps_.display.Clear();
  screen_->SetCursor(1, 1);
  EchoLocal("\r\n" + texts_[text::kShellHint]);
  screen_->SetCursor(settings_[setting::kShellCursorRow], 1);
  deps_.display.SetCursor(screen_->cursorRow(), screen_->cursorColumn());
  Flush();
  // Without a console (the caller on standard input and output) there is no shell to run;
  // the sysop is told and the call goes on.
  if (!platform::RunShell(deps_.console)) EchoLocal(kNoShell);
  settings_[setting::kAfterChatOrShell] = 1;
  StatusRedraw();
  StatusTick();
  screen_->SetCursor(1, 1);
  deps_.display.SetCursor(1, 1);
  PrintLine("\r\n" + texts_[text::kShellReturned]);
}

}  // namespace parly::door::io
