// The sysop's chat with the caller: both sides type, each in its own colour, with word wrap.
#include "door/io/door_io.h"

namespace parly::door::io {

namespace {

enum class Speaker { kNone, kSysOp, kCaller };

constexpr size_t kChatWidth = 80;
constexpr char kEsc = 27;

}  // namespace

void DoorIO::SysOpChat() {
  chatRunning_ = true;
  PrintLine(texts_[text::kChatBreakIn]);
  EchoLocal(texts_[text::kChatHint]);
  PrintLine(texts_[text::kChatBlankLine]);
  PurgeInput();

  Speaker speaker = Speaker::kNone;
  std::string buffer;
  for (;;) {
    LocalKeys();
    std::optional<uint8_t> remote;
    if (LineOpen() && line_->CharsWaiting()) remote = line_->ReadChar();
    std::optional<platform::KeyEvent> local = TakeLocalKey(/*altKeys=*/false);

    platform::KeyEvent k;
    if (local) {
      // A caller's byte that arrives in the same pass as a sysop key is dropped.
      if (speaker != Speaker::kSysOp) {
        PrintText(texts_[text::kSysOpChatColour]);
        speaker = Speaker::kSysOp;
      }
      k = *local;
    } else if (remote) {
      if (speaker != Speaker::kCaller) {
        PrintText(texts_[text::kCallerChatColour]);
        speaker = Speaker::kCaller;
      }
      k = platform::KeyEvent::Char(*remote);
    } else {
      GiveUpTimeSlice();
      continue;
    }

    if (k.kind != platform::KeyEvent::Kind::kChar) continue;  // a local cursor or function key
    const char c = static_cast<char>(k.code);
    if (c == '\r') {
      buffer.clear();
      NewLines(1);
    } else if (c == '\b') {
      if (!buffer.empty()) {
        buffer.pop_back();
        EraseChars(1);
      }
    } else if (c == kEsc) {
      if (speaker == Speaker::kSysOp) break;
    } else {
      buffer += c;
      if (buffer.size() < kChatWidth) {
        PrintText(std::string(1, c));
      } else {
        // A full line: the word being typed moves to a new line.
        const size_t blank = buffer.rfind(' ');
        if (blank != std::string::npos) {
          const int p = static_cast<int>(blank) + 1;
          EraseChars(79 - p);
          NewLines(1);
          buffer = buffer.substr(blank + 1);
          PrintText(buffer);
        } else {
          buffer.clear();
          PrintText(std::string(1, c));
        }
      }
    }
  }

  PrintLine(texts_[text::kChatEnded]);
  afterChatOrShell_ = true;
  chatRunning_ = false;
}

}  // namespace parly::door::io
