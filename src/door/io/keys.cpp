// Keys from the caller and the local keyboard, and the inactivity guard of the key waits.
#include <utility>

#include "door/io/door_io.h"

namespace parly::door::io {

std::optional<platform::KeyEvent> DoorIO::TakeLocalKey(bool altKeys) {
  std::optional<platform::KeyEvent> next = deps_.keyboard.Peek();
  if (!next || (next->kind == platform::KeyEvent::Kind::kAlt && !altKeys)) return std::nullopt;
  deps_.keyboard.Take();
  return next;
}

std::optional<platform::KeyEvent> DoorIO::PollKey() {
  StatusTick();
  // The sysop's keys and the carrier are served whenever the door looks for a key. Alt+C is
  // left for the caller of PollKey (the conference opens the chat and redraws its screen).
  ServeSysOpKeys(/*leaveChatKey=*/true);
  if (keptKey_) return std::exchange(keptKey_, std::nullopt);
  if (std::optional<platform::KeyEvent> key = TakeLocalKey(/*altKeys=*/true)) return key;
  if (LineOpen() && line_->CharsWaiting()) return platform::KeyEvent::Char(line_->ReadChar());
  return std::nullopt;
}

bool DoorIO::KeyReady() {
  LocalKeys();
  if (keptKey_ || deps_.keyboard.Peek()) return true;
  return LineOpen() && line_->CharsWaiting();
}

platform::KeyEvent DoorIO::WaitKey() {
  StatusTick();
  for (;;) {
    InactivityGuard();
    if (std::optional<platform::KeyEvent> key = PollKey()) return *key;
  }
}

void DoorIO::InactivityGuard() {
  const long limit = settings_.inactivityLimit;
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
  keptKey_.reset();
  if (LineOpen()) line_->PurgeReceive();
  deps_.keyboard.Flush();
}

void DoorIO::PurgeOutput() {
  held_.clear();
  if (LineOpen()) line_->PurgeTransmit();
}

}  // namespace parly::door::io
