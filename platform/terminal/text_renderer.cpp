#include "platform/terminal/text_renderer.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace blax {
namespace {

constexpr int kColumns = TextScreen::kColumns;

bool sameStyle(const CellStyle& a, const CellStyle& b) {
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

bool looksNormalWhenBlank(const CellStyle& s) {
  return s.background < 0 && !s.reverse && !s.underline;
}

char32_t glyphOf(std::uint16_t cell, const CellStyle& style) {
  return style.invisible ? U' ' : cp437ToUnicode(static_cast<std::uint8_t>(cell & 0xFF));
}

// "\x1b[1;31m" -> "1;31"; nullopt for anything that is not one SGR sequence.
std::optional<std::string> sgrParameters(std::string_view s) {
  if (s.size() < 3 || !s.starts_with("\x1b[") || !s.ends_with("m")) return std::nullopt;
  const std::string_view params = s.substr(2, s.size() - 3);
  for (char c : params)
    if ((c < '0' || c > '9') && c != ';' && c != ':') return std::nullopt;
  return std::string(params);
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Steps of one cell are worth repeating this often at most; a longer run costs more than the
// moves with a count.
constexpr int kMaxSteps = 4;

}  // namespace

TextRenderer::TextRenderer(TerminalCodes codes, int colours) : codes_(std::move(codes)) {
  for (int a = 0; a < 256; ++a) styles_[a] = styleFor(static_cast<std::uint8_t>(a), colours);
  combinedStyles_ = codes_.foreground && codes_.background;
  for (int colour : {1, 12, 200})
    combinedStyles_ = combinedStyles_ && sgrParameters(codes_.foreground(colour)) &&
                      sgrParameters(codes_.background(colour));
  for (const std::string* flag : {&codes_.bold, &codes_.blink, &codes_.reverse, &codes_.underline})
    combinedStyles_ = combinedStyles_ && (flag->empty() || sgrParameters(*flag));
  forgetTerminalState();
}

void TextRenderer::forgetTerminalState() {
  current_ = normalStyle();
  styleKnown_ = false;
  row_ = column_ = -1;
}

void TextRenderer::setTerminalSize(int columns, int rows) {
  terminalColumns_ = columns;
  terminalRows_ = rows;
}

bool TextRenderer::sameLook(std::uint16_t a, std::uint16_t b) const {
  const CellStyle& sa = styles_[a >> 8];
  const CellStyle& sb = styles_[b >> 8];
  const char32_t ga = glyphOf(a, sa);
  if (ga != glyphOf(b, sb)) return false;
  if (ga != U' ') return sameStyle(sa, sb);
  // A blank shows only its background (its foreground where reversed) and an underline.
  return sa.reverse == sb.reverse && sa.underline == sb.underline &&
         (sa.reverse ? sa.foreground == sb.foreground : sa.background == sb.background);
}

bool TextRenderer::erasable(const CellStyle& style) const {
  // Erased cells take the current background where the terminal erases in colour, the
  // normal one elsewhere; never a reverse or an underline.
  return !style.reverse && !style.underline &&
         (codes_.eraseInColour || looksNormalWhenBlank(style));
}

std::string TextRenderer::styleChange(const CellStyle& s) const {
  if (styleKnown_ && sameStyle(s, current_)) return {};
  CellStyle from = current_;
  // Attributes can only be switched off all together.
  const bool reset = !styleKnown_ || (from.bold && !s.bold) || (from.blink && !s.blink) ||
                     (from.reverse && !s.reverse) || (from.underline && !s.underline) ||
                     (s.foreground < 0 && from.foreground >= 0) ||
                     (s.background < 0 && from.background >= 0);
  std::vector<std::string> parts;
  if (reset) {
    parts.push_back(codes_.reset);
    from = normalStyle();
  }
  if (s.bold && !from.bold) parts.push_back(codes_.bold);
  if (s.blink && !from.blink) parts.push_back(codes_.blink);
  if (s.reverse && !from.reverse) parts.push_back(codes_.reverse);
  if (s.underline && !from.underline) parts.push_back(codes_.underline);
  if (s.foreground >= 0 && s.foreground != from.foreground)
    parts.push_back(codes_.foreground(s.foreground));
  if (s.background >= 0 && s.background != from.background)
    parts.push_back(codes_.background(s.background));
  std::string out;
  if (!combinedStyles_) {
    for (const std::string& p : parts) out += p;
    return out;
  }
  // One sequence carries them all; the reset becomes its first parameter.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!out.empty()) out += ';';
    out += reset && i == 0 ? std::string("0") : *sgrParameters(parts[i]);
  }
  return "\x1b[" + out + "m";
}

void TextRenderer::setStyle(const CellStyle& s, std::string& out) {
  out += styleChange(s);
  current_ = s;
  styleKnown_ = true;
}

std::optional<std::string> TextRenderer::horizontalMove(int from, int to, int row,
                                                        const Cells& cells) const {
  if (from == to) return std::string();
  std::optional<std::string> best;
  auto consider = [&](std::string move) {
    if (!best || move.size() < best->size()) best = std::move(move);
  };
  const int n = to - from;
  if (n > 0) {
    if (codes_.right) consider(codes_.right(n));
    if (!codes_.right1.empty() && n <= kMaxSteps) consider(repeated(codes_.right1, n));
    // The cells in between once more, where they show what they show and need no new style.
    std::string again;
    bool possible = true;
    for (int c = from; possible && c < to; ++c) {
      const int i = row * kColumns + c;
      const CellStyle& style = styles_[cells[i] >> 8];
      possible = known_[i] && sameLook(cells[i], shown_[i]) && sameStyle(style, current_);
      if (possible) appendUtf8(again, glyphOf(cells[i], style));
    }
    if (possible) consider(std::move(again));
  } else {
    if (codes_.left) consider(codes_.left(-n));
    if (!codes_.left1.empty() && -n <= kMaxSteps) consider(repeated(codes_.left1, -n));
  }
  return best;
}

std::string TextRenderer::bestMove(int row, int column, const Cells& cells) const {
  std::string best = codes_.moveTo(row, column);
  if (row_ < 0) return best;
  auto consider = [&](const std::string& vertical, const std::optional<std::string>& across) {
    if (across && vertical.size() + across->size() < best.size()) best = vertical + *across;
  };
  std::vector<std::string> verticals;
  const int n = row - row_;
  if (n == 0) verticals.emplace_back();
  if (n != 0 && codes_.row) verticals.push_back(codes_.row(row));
  if (n > 0 && codes_.down) verticals.push_back(codes_.down(n));
  if (n > 0 && !codes_.down1.empty() && n <= kMaxSteps)
    verticals.push_back(repeated(codes_.down1, n));
  if (n < 0 && codes_.up) verticals.push_back(codes_.up(-n));
  if (n < 0 && !codes_.up1.empty() && -n <= kMaxSteps)
    verticals.push_back(repeated(codes_.up1, -n));
  for (const std::string& vertical : verticals) {
    // Past the last column the terminal waits to wrap and the column is unknown.
    if (column_ >= 0) consider(vertical, horizontalMove(column_, column, row, cells));
    if (!codes_.carriageReturn.empty()) {
      const auto across = horizontalMove(0, column, row, cells);
      if (across) consider(vertical, codes_.carriageReturn + *across);
    }
    if (codes_.column) consider(vertical, codes_.column(column));
  }
  return best;
}

void TextRenderer::clearScreen(const Cells& cells, std::string& out) {
  // Cleared in the look most blanks have, where the terminal erases in colour and nothing
  // lies beyond the 80 x 25 cells; in its normal look otherwise.
  std::array<int, 256> blanks{};
  int normalAttribute = -1;
  for (int a = 0; a < 256; ++a)
    if (normalAttribute < 0 && looksNormalWhenBlank(styles_[a]) && !styles_[a].invisible)
      normalAttribute = a;
  for (std::uint16_t cell : cells) {
    const CellStyle& style = styles_[cell >> 8];
    if (glyphOf(cell, style) == U' ' && erasable(style)) ++blanks[cell >> 8];
  }
  int attribute = -1;
  if (codes_.eraseInColour && terminalColumns_ == kColumns && terminalRows_ == TextScreen::kRows)
    for (int a = 0; a < 256; ++a)
      if (blanks[a] > 0 && (attribute < 0 || blanks[a] > blanks[attribute])) attribute = a;
  if (attribute >= 0)
    setStyle(styles_[attribute], out);
  else
    setStyle(normalStyle(), out);
  out += codes_.clear;
  row_ = column_ = 0;
  if (attribute < 0) attribute = normalAttribute;
  shown_.fill(static_cast<std::uint16_t>((attribute < 0 ? 0 : attribute) << 8 | ' '));
  known_.fill(attribute >= 0);
}

std::string TextRenderer::update(const Cells& cells, bool full, bool cursorVisible, int cursorX,
                                 int cursorY) {
  std::string out;
  if (full) clearScreen(cells, out);
  for (int i = 0; i < TextScreen::kCells; ++i) {
    if (known_[i] && sameLook(cells[i], shown_[i])) continue;
    const int row = i / kColumns, column = i % kColumns;
    const CellStyle& style = styles_[cells[i] >> 8];
    const char32_t glyph = glyphOf(cells[i], style);

    if (glyph == U' ' && erasable(style)) {
      // A run of blanks of this look: erased in one, where that is shorter than writing it.
      const int rowEnd = (row + 1) * kColumns;
      int end = i, lastNeeded = i;
      for (; end < rowEnd; ++end) {
        const CellStyle& s = styles_[cells[end] >> 8];
        if (glyphOf(cells[end], s) != U' ' || s.reverse || s.underline ||
            s.background != style.background)
          break;
        if (!known_[end] || !sameLook(cells[end], shown_[end])) lastNeeded = end;
      }
      const int needed = lastNeeded - i + 1;
      std::string erase;
      int erased = 0;
      if (end == rowEnd && terminalColumns_ == kColumns && !codes_.eraseLine.empty() &&
          static_cast<int>(codes_.eraseLine.size()) < needed) {
        erase = codes_.eraseLine;
        erased = rowEnd - i;
      } else if (codes_.erase) {
        // The cursor stays, so the next cell costs a move more.
        const std::string e = codes_.erase(needed);
        if (static_cast<int>(e.size()) + 4 < needed) {
          erase = e;
          erased = needed;
        }
      }
      if (erased > 0) {
        out += bestMove(row, column, cells);
        row_ = row;
        column_ = column;
        setStyle(style, out);
        out += erase;
        for (int k = i; k < i + erased; ++k) {
          shown_[k] = cells[k];
          known_[k] = true;
        }
        i += erased - 1;
        continue;
      }
    }

    if (row != row_ || column != column_) out += bestMove(row, column, cells);
    setStyle(style, out);
    appendUtf8(out, glyph);
    shown_[i] = cells[i];
    known_[i] = true;
    row_ = row;
    // Past the last column the terminal's cursor waits to wrap: its column is unknown.
    column_ = column + 1 < kColumns ? column + 1 : -1;
  }
  if (cursorVisible && TextScreen::insideXY(cursorX, cursorY) &&
      (row_ != cursorY - 1 || column_ != cursorX - 1)) {
    out += bestMove(cursorY - 1, cursorX - 1, cells);
    row_ = cursorY - 1;
    column_ = cursorX - 1;
  }
  return out;
}

}  // namespace blax
