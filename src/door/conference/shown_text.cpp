#include "door/conference/shown_text.h"

namespace parly::door::conference {
namespace {

constexpr char kEsc = 27;

bool Parameter(char c) {
  return (c >= '0' && c <= '9') || c == ';';
}

// The length of the escape sequence at `at`: a control sequence (ESC "[" parameters and
// intermediates, then a final byte), a string (ESC "]", "P", "_" or "^" up to BEL or ESC "\\"),
// or ESC and the byte behind it.
size_t SequenceLength(std::string_view text, size_t at) {
  if (at + 1 >= text.size()) return text.size() - at;
  const char kind = text[at + 1];
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^') {
    for (size_t end = at + 2; end < text.size(); ++end) {
      if (text[end] == '\a') return end + 1 - at;
      if (text[end] == kEsc && end + 1 < text.size() && text[end + 1] == '\\') return end + 2 - at;
    }
    return text.size() - at;
  }
  if (kind != '[') return 2;
  size_t end = at + 2;
  while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
         static_cast<unsigned char>(text[end]) <= 0x3f)
    ++end;
  while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
         static_cast<unsigned char>(text[end]) <= 0x2f)
    ++end;
  return end < text.size() ? end + 1 - at : end - at;
}

// ESC "[", digits and semicolons only, then one of `finals`.
bool IsPlainSequence(std::string_view sequence, std::string_view finals) {
  if (sequence.size() < 3 || sequence[1] != '[' ||
      finals.find(sequence.back()) == std::string_view::npos)
    return false;
  for (char c : sequence.substr(2, sequence.size() - 3)) {
    if (!Parameter(c)) return false;
  }
  return true;
}

std::string Filtered(std::string_view text, std::string_view finals, bool bell) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == kEsc) {
      const size_t n = SequenceLength(text, i);
      std::string_view sequence = text.substr(i, n);
      if (IsPlainSequence(sequence, finals)) out.append(sequence);
      i += n;
      continue;
    }
    if ((b >= 32 && b != 127) || (bell && b == '\a')) out += text[i];
    ++i;
  }
  return out;
}

}  // namespace

std::string SafeText(std::string_view text) {
  return Filtered(text, "m", false);
}

std::string HostText(std::string_view text) {
  return Filtered(text, "mABCDHfJKsu", true);
}

}  // namespace parly::door::conference
