#include "platform/text_display.h"

#include <algorithm>

namespace parly::platform {

namespace {
bool Inside(int row, int column) {
  return row >= 1 && row <= TextDisplay::kRows && column >= 1 && column <= TextDisplay::kColumns;
}
}  // namespace

Cell TextDisplay::At(int row, int column) const {
  if (!Inside(row, column)) return Cell{};
  return cells_[(row - 1) * kColumns + (column - 1)];
}

void TextDisplay::Put(int row, int column, uint8_t ch, uint8_t attr) {
  if (!Inside(row, column)) return;
  cells_[(row - 1) * kColumns + (column - 1)] = Cell{ch, attr};
  ++generation_;
}

void TextDisplay::PutText(int row, int column, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    Put(row, column + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
  }
}

void TextDisplay::Fill(int top, int left, int bottom, int right, Cell cell) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kRows);
  right = std::min(right, kColumns);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) cells_[(r - 1) * kColumns + (c - 1)] = cell;
  }
  ++generation_;
}

void TextDisplay::SetCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorColumn_ = std::clamp(column, 1, kColumns);
  ++generation_;
}

}  // namespace parly::platform
