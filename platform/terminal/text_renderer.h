#pragma once
// Brings the terminal from the text screen last shown to the current one with as few bytes
// as it can: only changed cells, a cursor move only where the next cell is not where the
// cursor already is (or a few unchanged cells rewritten when that is shorter), and an
// attribute sequence only where the style changes. The terminal's attribute state is kept
// across updates, so an unchanged style costs nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/terminal/colours.h"
#include "platform/text_screen.h"

namespace blax {

struct TerminalCodes {
  std::function<std::string(int row, int column)> moveTo;  // 0-based
  std::function<std::string(int n)> right;                 // may be empty
  std::function<std::string(int colour)> foreground, background;
  std::string reset, bold, blink, reverse, underline;
};

class TextRenderer {
 public:
  TextRenderer(TerminalCodes codes, int colours);

  // The bytes that show `cells`; `full` rewrites every cell (after the terminal was
  // cleared). The cursor is left at (cursorX, cursorY) when `cursorVisible`.
  std::string update(const std::array<std::uint16_t, TextScreen::kCells>& cells, bool full,
                     bool cursorVisible, int cursorX, int cursorY);
  // Someone else wrote to the terminal and reset its attributes: the cursor position is
  // unknown and the attributes are the terminal's normal ones.
  void forgetTerminalState();

 private:
  void setStyle(const CellStyle& style, std::string& out);
  void moveTo(int row, int column, const std::array<std::uint16_t, TextScreen::kCells>& cells,
              std::string& out);

  TerminalCodes codes_;
  std::array<CellStyle, 256> styles_;
  std::array<std::uint16_t, TextScreen::kCells> shown_{};
  CellStyle current_;
  bool styleKnown_ = false;
  int row_ = -1, column_ = -1;  // the terminal's cursor; -1 when unknown
};

}  // namespace blax
