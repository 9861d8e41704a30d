#pragma once
// Everything the terminal shows goes through here: the text screen, pictures in block
// symbols and the size notice, each as a grid of cells the size of the terminal. The
// renderer brings the terminal from the grid it showed last to the new one with as few bytes
// as it can: only cells that look different, the shortest of the cursor moves the terminal
// offers (absolute, column or row only, relative, backspaces, carriage return and line feed,
// or unchanged cells written again), runs of blanks erased where that is shorter, one
// combined attribute sequence only where the style changes, and the whole screen cleared
// first where that costs less. The cursor and attribute state are kept across updates.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// The terminal's normal look: its default colours, no flags.
CellStyle normalStyle();

struct TerminalCell {
  char32_t glyph = U' ';
  CellStyle style = normalStyle();
};

// The PC text screen as terminal cells, in the top left of a grid of `columns` x `rows`
// (the rest blank in the normal look); `styles` shows each attribute.
std::vector<TerminalCell> pcScreenCells(const std::array<std::uint16_t, TextScreen::kCells>& screen,
                                        const std::array<CellStyle, 256>& styles, int columns,
                                        int rows);

class TextRenderer {
 public:
  explicit TextRenderer(TerminalCodes codes);

  // The grid's size, which is the terminal's; what the terminal shows is then unknown.
  void setTerminalSize(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // The bytes that bring the terminal to `cells` (columns() x rows(), row by row). `full`:
  // whatever the terminal shows, it is cleared first. With `cursor` (column, row; 0-based)
  // the terminal's cursor is left there.
  std::string update(const std::vector<TerminalCell>& cells, bool full,
                     std::optional<std::pair<int, int>> cursor = std::nullopt);
  // Someone else wrote to the terminal: its cursor position, attributes and cells are
  // unknown.
  void forgetTerminalState();

 private:
  struct State {
    std::vector<TerminalCell> shown;
    std::vector<char> known;  // shown[i] is what the terminal shows
    CellStyle current;
    bool styleKnown = false;
    int row = -1, column = -1;  // the terminal's cursor; -1 when unknown
  };
  std::string render(State& s, const std::vector<TerminalCell>& cells, bool clearFirst) const;
  void clearScreen(State& s, const std::vector<TerminalCell>& cells, std::string& out) const;
  std::string styleChange(const State& s, const CellStyle& style) const;
  void setStyle(State& s, const CellStyle& style, std::string& out) const;
  std::string bestMove(const State& s, int row, int column,
                       const std::vector<TerminalCell>& cells) const;
  std::optional<std::string> horizontalMove(const State& s, int from, int to, int row,
                                            const std::vector<TerminalCell>& cells) const;
  bool erasable(const CellStyle& style) const;

  TerminalCodes codes_;
  bool combinedStyles_ = false;  // every attribute is an SGR sequence: one can carry them all
  int columns_ = TextScreen::kColumns, rows_ = TextScreen::kRows;
  State state_;
};

}  // namespace blax
