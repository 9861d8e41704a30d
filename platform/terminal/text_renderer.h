#pragma once
// Brings the terminal from the text screen last shown to the current one with as few bytes
// as it can: only cells that look different, the shortest of the cursor moves the terminal
// offers (absolute, column or row only, relative, backspaces, carriage return, or unchanged
// cells written again), runs of blanks erased rather than written where that is shorter,
// and one combined attribute sequence only where the style changes. The terminal's cursor
// and attribute state are kept across updates, so what has not changed costs nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/terminal/colours.h"
#include "platform/text_screen.h"

namespace blax {

// The terminal's control strings. Functions and strings may be empty where the terminal
// lacks the capability; `moveTo` and `clear` are always there.
struct TerminalCodes {
  std::function<std::string(int row, int column)> moveTo;  // 0-based
  std::function<std::string(int column)> column;           // to a column of this row
  std::function<std::string(int row)> row;                 // to a row, same column
  std::function<std::string(int n)> right, left, up, down;
  // One step; `down1` may be a line feed (the back end has output translation off).
  std::string right1, left1, up1, down1, carriageReturn;
  std::function<std::string(int n)> erase;  // n blanks from the cursor, which stays
  std::string eraseLine;                    // blanks to the end of the line
  std::string clear;                        // the whole screen blank, cursor home
  bool eraseInColour = false;               // erased cells take the current background
  std::function<std::string(int colour)> foreground, background;
  std::string reset, bold, blink, reverse, underline;
};

class TextRenderer {
 public:
  TextRenderer(TerminalCodes codes, int colours);

  // The bytes that show `cells`; `full` clears the terminal first and draws everything,
  // whatever it showed. The cursor is left at (cursorX, cursorY) when `cursorVisible`.
  std::string update(const std::array<std::uint16_t, TextScreen::kCells>& cells, bool full,
                     bool cursorVisible, int cursorX, int cursorY);
  // Someone else wrote to the terminal: its cursor position and attributes are unknown.
  void forgetTerminalState();
  // The terminal's size: erasing to the end of a line or the whole screen in colour is only
  // done where that does not reach past the 80 x 25 cells.
  void setTerminalSize(int columns, int rows);

 private:
  using Cells = std::array<std::uint16_t, TextScreen::kCells>;
  void setStyle(const CellStyle& style, std::string& out);
  std::string styleChange(const CellStyle& style) const;
  std::string bestMove(int row, int column, const Cells& cells) const;
  std::optional<std::string> horizontalMove(int from, int to, int row, const Cells& cells) const;
  bool sameLook(std::uint16_t a, std::uint16_t b) const;
  bool erasable(const CellStyle& style) const;
  void clearScreen(const Cells& cells, std::string& out);

  TerminalCodes codes_;
  bool combinedStyles_ = false;  // every attribute is an SGR sequence: one can carry them all
  std::array<CellStyle, 256> styles_;
  Cells shown_{};
  std::array<bool, TextScreen::kCells> known_{};  // shown_ is what the terminal shows
  CellStyle current_;
  bool styleKnown_ = false;
  int row_ = -1, column_ = -1;  // the terminal's cursor; -1 when unknown
  int terminalColumns_ = TextScreen::kColumns, terminalRows_ = TextScreen::kRows;
};

}  // namespace blax
