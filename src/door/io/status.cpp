// The call's clock and time limit, the two status rows, and the ways a call ends.
#include <utility>

#include "door/io/door_io.h"
#include "screen/local_screen.h"
#include "shared/text_ops.h"

namespace parly::door::io {

namespace {
constexpr int kStatusRow = 25;
constexpr int kNameColumn = 2;
constexpr int kTimeColumn = 72;
constexpr int kExceededColumn = 70;
}  // namespace

void DoorIO::PutStatusText(int row, int column, std::string_view text) {
  deps_.display.PutText(row, column, text, static_cast<uint8_t>(settings_.statusColour & 255));
}

long DoorIO::SecondsLeft() {
  return limit_ - (CallSecond() - startMark_);
}

void DoorIO::StatusTick() {
  const long left = SecondsLeft();
  if (settings_.statusRows == 1) {
    if (settings_.clockRunning == 1) {
      const long minutes = left / 60 + 1;
      std::string field = minutes >= 0 ? " " : "";
      field += shared::NumText(static_cast<int>(minutes));
      field += texts_[text::kMinutesSuffix];
      PutStatusText(kStatusRow, kTimeColumn, field);
    } else {
      PutStatusText(kStatusRow, kTimeColumn, texts_[text::kPaused]);
    }
  }
  if (left <= 0) TimeExceeded();
  const int warnAt = settings_.timeWarningSeconds;
  if (warnAt > left && !timeWarned_ && warnAt > 0) {
    SendToCaller("\a");
    MirrorText("\r\n" + texts_[text::kTimeWarning] + "\r\n");
    timeWarned_ = true;
  }
}

void DoorIO::StatusRedraw() {
  if (settings_.statusRows == 1) {
    const int pageLength = settings_.pageLength;
    const std::string blanks(platform::TextDisplay::kColumns, ' ');
    for (int row = pageLength + 1; row <= kStatusRow; ++row) PutStatusText(row, 1, blanks);
    PutStatusText(kStatusRow, kNameColumn, texts_[text::kUserName]);
    PutStatusText(kStatusRow, settings_.speedColumn,
                  lineKind_ == platform::LineKind::kLocal ? texts_[text::kLocalMode] : speedText_);
    if (pageLength < 24) PutStatusText(pageLength + 1, 1, texts_[text::kBanner]);
    StatusTick();
  }
  Flush();
}

void DoorIO::StatusMessage(std::string_view message) {
  PutStatusText(kStatusRow, 1, std::string(platform::TextDisplay::kColumns, ' '));
  const int column = (platform::TextDisplay::kColumns - static_cast<int>(message.size())) / 2;
  PutStatusText(kStatusRow, column, message);
  Flush();
}

int DoorIO::MinutesLeft() {
  StatusTick();
  return static_cast<int>(SecondsLeft() / 60 + 1);
}

void DoorIO::TimeExceeded() {
  PutStatusText(settings_.pageLength + 1, kExceededColumn, texts_[text::kExceeded]);
  SendToCaller("\a");
  MirrorText(texts_[text::kTimeLimitExceeded]);
  HangUp();
  DoorExit();
}

void DoorIO::HangUp() {
  StatusMessage(texts_[text::kHangingUp]);
  Flush();
  if (LineOpen()) {
    line_->SetDtr(false);
    deps_.clock.WaitTicks(settings_.hangUpTicks);
    line_->SetDtr(true);
  }
}

void DoorIO::NoCarrierExit() {
  StatusMessage(texts_[text::kNoCarrier]);
  deps_.clock.WaitTicks(settings_.noCarrierTicks);
  DoorExit();
}

void DoorIO::DoorExit() {
  if (std::function<void()> hook = std::exchange(onExit_, nullptr)) hook();
  if (terminalKind_ != 0) {
    SendToCaller("\x1b[0m");
    EchoLocal("\x1b[0m");
  }
  if (lineKind_ == platform::LineKind::kLocal) {
    deps_.display.Clear();
    deps_.display.SetCursor(1, 1);
  } else {
    StatusMessage(texts_[text::kReturningToBbs]);
  }
  Flush();
  if (LineOpen()) line_->Close();
  throw DoorEnded{};
}

}  // namespace parly::door::io
