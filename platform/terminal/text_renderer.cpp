#include "platform/terminal/text_renderer.h"

#include <utility>

#include "platform/cp437.h"

namespace blax {
namespace {

bool sameLook(const CellStyle& a, const CellStyle& b) {
  return a.foreground == b.foreground && a.background == b.background && a.bold == b.bold &&
         a.blink == b.blink && a.reverse == b.reverse && a.underline == b.underline;
}

// The terminal's normal attributes after a reset: default colours, no flags.
CellStyle normalStyle() {
  CellStyle s;
  s.foreground = -1;
  s.background = -1;
  return s;
}

char32_t glyphOf(std::uint16_t cell, const CellStyle& style) {
  return style.invisible ? U' ' : cp437ToUnicode(static_cast<std::uint8_t>(cell & 0xFF));
}

}  // namespace

TextRenderer::TextRenderer(TerminalCodes codes, int colours) : codes_(std::move(codes)) {
  for (int a = 0; a < 256; ++a) styles_[a] = styleFor(static_cast<std::uint8_t>(a), colours);
  forgetTerminalState();
}

void TextRenderer::forgetTerminalState() {
  current_ = normalStyle();
  styleKnown_ = true;
  row_ = column_ = -1;
}

void TextRenderer::setStyle(const CellStyle& s, std::string& out) {
  if (styleKnown_ && sameLook(s, current_)) return;
  // Attributes can only be switched off all together.
  if (!styleKnown_ || (current_.bold && !s.bold) || (current_.blink && !s.blink) ||
      (current_.reverse && !s.reverse) || (current_.underline && !s.underline)) {
    out += codes_.reset;
    current_ = normalStyle();
  }
  if (s.bold && !current_.bold) out += codes_.bold;
  if (s.blink && !current_.blink) out += codes_.blink;
  if (s.reverse && !current_.reverse) out += codes_.reverse;
  if (s.underline && !current_.underline) out += codes_.underline;
  if (s.foreground >= 0 && s.foreground != current_.foreground)
    out += codes_.foreground(s.foreground);
  if (s.background >= 0 && s.background != current_.background)
    out += codes_.background(s.background);
  current_ = s;
  styleKnown_ = true;
}

void TextRenderer::moveTo(int row, int column,
                          const std::array<std::uint16_t, TextScreen::kCells>& cells,
                          std::string& out) {
  if (row == row_ && column == column_) return;
  std::string move = codes_.moveTo(row, column);
  if (row == row_ && column > column_) {
    // Cursor forward, or the unchanged cells in between written again, whichever is shorter.
    if (codes_.right) {
      std::string right = codes_.right(column - column_);
      if (!right.empty() && right.size() < move.size()) move = std::move(right);
    }
    std::string rewrite;
    bool possible = column - column_ <= 4;
    for (int c = column_; possible && c < column; ++c) {
      const std::uint16_t cell = cells[row * TextScreen::kColumns + c];
      const CellStyle& style = styles_[cell >> 8];
      possible = cell == shown_[row * TextScreen::kColumns + c] && sameLook(style, current_);
      if (possible) appendUtf8(rewrite, glyphOf(cell, style));
    }
    if (possible && rewrite.size() < move.size()) move = std::move(rewrite);
  }
  out += move;
  row_ = row;
  column_ = column;
}

std::string TextRenderer::update(const std::array<std::uint16_t, TextScreen::kCells>& cells,
                                 bool full, bool cursorVisible, int cursorX, int cursorY) {
  std::string out;
  for (int i = 0; i < TextScreen::kCells; ++i) {
    if (!full && cells[i] == shown_[i]) continue;
    const int row = i / TextScreen::kColumns, column = i % TextScreen::kColumns;
    const CellStyle& style = styles_[cells[i] >> 8];
    moveTo(row, column, cells, out);
    setStyle(style, out);
    appendUtf8(out, glyphOf(cells[i], style));
    shown_[i] = cells[i];
    // Past the last column the terminal's cursor waits to wrap: take it as unknown.
    column_ = column + 1 < TextScreen::kColumns ? column + 1 : -1;
    if (column_ < 0) row_ = -1;
  }
  if (cursorVisible && TextScreen::insideXY(cursorX, cursorY)) {
    const std::string move = codes_.moveTo(cursorY - 1, cursorX - 1);
    if (row_ != cursorY - 1 || column_ != cursorX - 1) out += move;
    row_ = cursorY - 1;
    column_ = cursorX - 1;
  }
  return out;
}

}  // namespace blax
