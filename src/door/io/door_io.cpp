#include "door/io/door_io.h"

#include <algorithm>
#include <utility>

#include "platform/console_terminal.h"
#include "screen/local_screen.h"
#include "shared/text_ops.h"

namespace parly::door::io {

DoorIO::DoorIO(const IoTexts& texts, const IoSettings& settings, DoorIODeps deps)
    : texts_(texts), settings_(settings), deps_(std::move(deps)) {}

DoorIO::~DoorIO() = default;

void DoorIO::Start(int& lineKindRequest) {
  deps_.display.Clear();
  screen_ = std::make_unique<screen::LocalScreen>(deps_.display);
  screen_->Reset(settings_.avatarCodes == 1, settings_.pageLength);
  deps_.display.SetCursor(1, 1);

  const int port = shared::LeadingNumber(texts_[text::kComPort]);
  // A graphics text that is no number (or a negative one) is a plain ASCII terminal.
  terminalKind_ = std::max(0, shared::LeadingNumber(texts_[text::kGraphics]));

  if (port != 0 && deps_.openLine) line_ = deps_.openLine();
  lineKind_ = line_ ? line_->kind() : platform::LineKind::kLocal;
  switch (lineKind_) {
    case platform::LineKind::kLocal: lineKindRequest = -1; break;
    case platform::LineKind::kStream: lineKindRequest = 0; break;
    case platform::LineKind::kDevice: lineKindRequest = 1; break;
  }
  speedText_ = texts_[text::kSpeedText];
  if (LineOpen()) speedText_ += line_->StatusSuffix();

  limit_ = static_cast<long>(shared::LeadingNumber(texts_[text::kMinutesLeft])) * 60;
  startMark_ = CallSecond() - 1;

  StatusRedraw();
  LocalKeys();
  ClearScreen();
}

long DoorIO::CallSecond() {
  const uint32_t now = deps_.clock.ClockSecond();
  // The BIOS count starts again at midnight: a reading far below the last one means a new day.
  // A small step back (the system clock being corrected) is not taken for a midnight.
  if (clockStarted_ && now + platform::kClockSecondsPerDay / 2 < lastClockSecond_) {
    dayOffset_ += platform::kClockSecondsPerDay;
  }
  clockStarted_ = true;
  lastClockSecond_ = now;
  return dayOffset_ + static_cast<long>(now);
}

void DoorIO::Flush() {
  SendHeld();
  if (deps_.console != nullptr) deps_.console->Render(deps_.display);
}

void DoorIO::Render() {
  if (batchDepth_ == 0 && deps_.console != nullptr) deps_.console->Render(deps_.display);
}

void DoorIO::SendHeld() {
  if (held_.empty()) return;
  if (LineOpen()) line_->Send(held_);
  held_.clear();
}

DoorIO::OutputBatch::~OutputBatch() {
  if (--io_.batchDepth_ == 0) io_.Flush();
}

void DoorIO::Idle(std::chrono::milliseconds timeout) {
  Flush();
  deps_.wait.Wait(timeout);
}

void DoorIO::GiveUpTimeSlice() {
  // Every key wait blocks on the line and the console for a short while instead of spinning;
  // the timeout keeps the clock check and the carrier watch going.
  LongWaitBegins();
  Idle(std::chrono::milliseconds(100));
}

std::unique_ptr<DoorIO> InitDoorIO(const IoTexts& texts, const IoSettings& settings,
                                   DoorIODeps deps, int& lineKindRequest, int /*handshake*/,
                                   int& /*interruptLine*/) {
  std::unique_ptr<DoorIO> io(new DoorIO(texts, settings, std::move(deps)));
  io->Start(lineKindRequest);
  return io;
}

}  // namespace parly::door::io
