// The AVATAR repeat engine: a pattern played a count of times, nested repeats inside it, and the
// budget that keeps a few bytes from drawing for minutes.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "screen/local_screen.h"
#include "screen/local_screen_tables.h"

namespace parly::screen {

using namespace screen_tables;

// The pattern goes through the emulator `count` times, so it may hold text and any codes; a
// complete ^V ^Y inside it plays in place, its own pattern its own count of times.
void LocalScreen::PlayPattern(const uint8_t* pattern, int length, int count) {
  if (playDepth_ >= kMaxPlayDepth || length == 0) return;
  if (playDepth_ == 0) playBudget_ = kPatternPlayBudget;
  const FastKinds& kinds = FastKindsFor(avatar_);
  if (state_ == State::kNormal && !insert_ &&
      TextRunEnd(pattern, pattern + length, kinds) == pattern + length) {
    // A pattern of plain text draws the same as its repetitions laid end to end.
    int remaining = static_cast<int>(std::min<int64_t>(int64_t{length} * count, playBudget_));
    playBudget_ -= remaining;
    std::array<char, 1020> repeated;
    const int perChunk = std::min(static_cast<int>(repeated.size()) / length * length, remaining);
    for (int i = 0; i < perChunk; i += length) {
      std::memcpy(repeated.data() + i, pattern,
                  static_cast<size_t>(std::min(length, perChunk - i)));
    }
    while (remaining > 0) {
      const int n = std::min(remaining, perChunk);
      window_.DrawRun(std::string_view(repeated.data(), static_cast<size_t>(n)));
      remaining -= n;
    }
  } else {
    std::array<char, 255> copy;  // the parser's buffer is reused by repeats inside the pattern
    std::copy_n(pattern, length, copy.begin());
    ++playDepth_;
    for (int k = 0; k < count && playBudget_ > 0; ++k) {
      const int n = std::min(length, playBudget_);
      playBudget_ -= n;
      Emulate(std::string_view(copy.data(), static_cast<size_t>(n)));
    }
    --playDepth_;
  }
  // A repeat cut short by the budget leaves no half-read sequence behind to eat the next text.
  if (playDepth_ == 0 && playBudget_ == 0) state_ = State::kNormal;
}

}  // namespace parly::screen
