// The local screen's fast path: the byte machine's frequent paths taken many bytes at a time.
#include <string_view>

#include "screen/local_screen.h"
#include "screen/local_screen_tables.h"

namespace parly::screen {

using namespace screen_tables;

// The same state machine as EmulateChar, with its frequent paths taken many bytes at a time: runs
// of text, whole sequences and AVATAR codes that lie complete in the text, the digits and
// separators of a sequence. Whatever is cut off at the end of the text goes byte by byte, so the
// state carries over to the next text.
void LocalScreen::Emulate(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = p + text.size();
  const FastKinds& kinds = FastKindsFor(avatar_);
  while (p < end) {
    if (state_ != State::kNormal) [[unlikely]] {
      p = Pending(p, end);
      continue;
    }
    switch (kinds[*p]) {
      case FastKind::kText:
        if (!insert_) {
          const uint8_t* run = TextRunEnd(p + 1, end, kinds);
          window_.DrawRun(std::string_view(reinterpret_cast<const char*>(p), run - p));
          p = run;
          continue;
        }
        break;
      case FastKind::kEscape:
        if (end - p >= 2 && p[1] == '[') {
          StartSequence();
          p = SequenceBody(p + 2, end);
          continue;
        }
        break;
      case FastKind::kAvatar:
        if (end - p >= 3 && p[1] == 1) {
          // Setting the attribute is by far the most frequent code: it goes straight through.
          insert_ = false;
          window_.SetAttribute(p[2]);
          p += 3;
          continue;
        }
        if (end - p >= 2) {
          p = AvatarCode(p, end);
          continue;
        }
        break;
      case FastKind::kRepeatChar:
        if (end - p >= 3) {
          window_.Repeat(p[1], p[2]);
          p += 3;
          continue;
        }
        break;
      case FastKind::kOther: break;
    }
    Normal(*p++);
  }
}

// Goes on with a sequence or code left unfinished by the previous text (or cut off in this one).
const uint8_t* LocalScreen::Pending(const uint8_t* p, const uint8_t* end) {
  if (state_ == State::kSequence) return SequenceBody(p, end);
  if (state_ == State::kAvatarCollect &&
      (collected_ > 0 || command_ != static_cast<int>(AvatarAction::kRepeatPattern))) {
    while (p < end && collected_ < wanted_) buffer_[collected_++] = *p++;
    if (collected_ == wanted_) {
      state_ = State::kNormal;
      RunAvatar(command_, buffer_.data());
    }
    return p;
  }
  Step(*p);
  return p + 1;
}

// Inside ESC [: the digits and separators, then the byte that ends the sequence.
const uint8_t* LocalScreen::SequenceBody(const uint8_t* p, const uint8_t* end) {
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned>(*p) - '0';
    if (digit < 10 && number_ < kMaxNumber) {
      number_ = number_ * 10 + static_cast<int>(digit);
      digitSeen_ = true;
    } else if (*p == ';') {
      StoreParameter();
    } else {
      Sequence(*p++);
      break;
    }
  }
  return p;
}

// ^V at p with at least its command byte after it.
const uint8_t* LocalScreen::AvatarCode(const uint8_t* p, const uint8_t* end) {
  const uint8_t command = p[1];
  if (command < kAvatarCommands.size()) {
    const AvatarCommandRow row = kAvatarCommands[command];
    if (row.collect > 0 && row.action != AvatarAction::kRepeatPattern &&
        end - (p + 2) >= row.collect) {
      insert_ = false;
      RunAvatar(static_cast<int>(row.action), p + 2);
      return p + 2 + row.collect;
    }
    if (row.action == AvatarAction::kRepeatPattern && end - p >= 4 && end - (p + 4) >= p[2]) {
      const int length = p[2];
      const uint8_t* pattern = p + 3;
      const int count = p[3 + length];
      if (playDepth_ == 0 && !insert_ && length > 0 &&
          TextRunEnd(pattern, pattern + length, kFastWithAvatar) == pattern + length) {
        // A pattern of plain text outside any other repeat: no budget can run out (255 x 255
        // bytes at most), so it is drawn straight from the text.
        window_.DrawRepeated(
            std::string_view(reinterpret_cast<const char*>(pattern), static_cast<size_t>(length)),
            count);
      } else {
        PlayPattern(pattern, length, count);
      }
      return p + 4 + length;
    }
  }
  AvatarCommand(command);
  return p + 2;
}

}  // namespace parly::screen
