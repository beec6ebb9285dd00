#include "support/terminal_screen.h"

#include <vterm.h>

#include "platform/console_cp437.h"

namespace parly::testing {

TerminalScreen::TerminalScreen(int rows, int columns, bool utf8)
    : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() {
  vterm_free(vt_);
}

void TerminalScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

char32_t TerminalScreen::At(int row, int column) const {
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell)) return U' ';
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string TerminalScreen::Row(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) platform::AppendUtf8(text, At(row, c));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace parly::testing
