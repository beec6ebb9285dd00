// Keys from the caller and the local keyboard, and the inactivity guard of the key waits.
#include "door/io/door_io.h"

namespace parly::door::io {

bool DoorIO::TakeLocalKey(std::string& key, bool altKeys) {
  std::optional<platform::KeyEvent> next = deps_.keyboard.Peek();
  if (!next || (next->kind == platform::KeyEvent::Kind::kAlt && !altKeys)) return false;
  deps_.keyboard.Take();
  if (next->kind == platform::KeyEvent::Kind::kChar) {
    key.assign(1, static_cast<char>(next->code));
  } else {
    key = {'\0', static_cast<char>(next->code)};
  }
  return true;
}

std::string DoorIO::PollKey() {
  StatusTick();
  // The sysop's keys and the carrier are served whenever the door looks for a key. Alt+C is
  // left for the caller of PollKey (the conference opens the chat and redraws its screen).
  ServeSysOpKeys(/*leaveChatKey=*/true);
  std::string key;
  if (TakeLocalKey(key, /*altKeys=*/true)) return key;
  if (LineOpen() && line_->CharsWaiting()) key.assign(1, static_cast<char>(line_->ReadChar()));
  return key;
}

bool DoorIO::KeyReady() {
  LocalKeys();
  if (deps_.keyboard.Peek()) return true;
  return LineOpen() && line_->CharsWaiting();
}

std::string DoorIO::WaitKey() {
  StatusTick();
  for (;;) {
    InactivityGuard();
    std::string key = PollKey();
    if (!key.empty()) return key;
  }
}

void DoorIO::InactivityGuard() {
  const long limit = settings_[setting::kInactivityLimit];
  const long start = CallSecond();
  bool warned = false;
  while (!KeyReady()) {
    GiveUpTimeSlice();
    LocalKeys();
    const long now = CallSecond();
    StatusTick();
    if (now - start > limit - 30 && !warned) {
      SendToCaller("\a");
      PrintLine(texts_[text::kInactivityWarning]);
      warned = true;
    }
    if (now - start > limit) {
      PrintLine(texts_[text::kInactivityTimeout]);
      deps_.clock.WaitTicks(54);
      HangUp();
      DoorExit();
    }
  }
}

void DoorIO::PurgeInput() {
  if (LineOpen()) line_->PurgeReceive();
  deps_.keyboard.Flush();
}

void DoorIO::PurgeOutput() {
  if (LineOpen()) line_->PurgeTransmit();
}

}  // namespace parly::door::io
