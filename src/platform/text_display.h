// The PC text screen as display memory: 80 x 25 cells of (CP437 character, attribute), a hardware
// cursor and its shape. LocalScreen and the status rows write it, the editor reads it back, and a
// renderer mirrors it onto a real terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace parly::platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { kHidden, kUnderline, kBlock };

class TextDisplay {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Rows and columns count from 1, as on the PC screen. Out-of-range cells read as a blank
  // and writes to them are dropped, so no caller can draw outside the screen.
  Cell At(int row, int column) const;
  void Put(int row, int column, uint8_t ch, uint8_t attr);
  void Put(int row, int column, Cell cell) { Put(row, column, cell.ch, cell.attr); }
  // Writes a text from (row, column) on, clipped at the right edge.
  void PutText(int row, int column, const std::string_view text, uint8_t attr);
  void Fill(int top, int left, int bottom, int right, Cell cell);
  // Moves the rectangle's contents up by `lines` (down when negative); the rows left behind become
  // `blank`. A shift of the rectangle's height or more blanks all of it. Clipped to the screen.
  void Scroll(int top, int left, int bottom, int right, int lines, Cell blank);
  void Clear(uint8_t attr = 7) { Fill(1, 1, kRows, kColumns, Cell{' ', attr}); }

  void SetCursor(int row, int column);
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  void SetCursorShape(CursorShape shape) { cursorShape_ = shape; ++generation_; }
  CursorShape cursorShape() const { return cursorShape_; }
  void SetBorder(uint8_t colour) { border_ = colour; }
  uint8_t border() const { return border_; }

  // Grows with every change, so a renderer can tell whether there is anything to draw.
  uint64_t generation() const { return generation_; }

 private:
  std::array<Cell, kColumns * kRows> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  CursorShape cursorShape_ = CursorShape::kUnderline;
  uint8_t border_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace parly::platform
