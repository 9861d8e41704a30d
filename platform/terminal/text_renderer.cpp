/*
 * Turns a grid of cells into the bytes that bring the terminal to it, working from a record of
 * what the terminal shows, its cursor and its style. update() picks between drawing over the old
 * picture and clearing first; render() walks the grid and calls bestMove() and setStyle() before
 * each cell or erased run. These helpers take the State as an argument, so a drawing can be tried
 * on a copy and thrown away. The record moves on as bytes are produced, so a caller must send what
 * update() returns or call forgetTerminalState().
 */
#include "platform/terminal/text_renderer.h"

#include <string_view>

#include "platform/cp437.h"

namespace blax {
namespace {

// `invisible` is not compared: pcScreenCells() has already turned such cells into blanks.
bool sameStyle(const CellStyle& a, const CellStyle& b) {
  return a.foreground == b.foreground && a.background == b.background && a.bold == b.bold &&
         a.blink == b.blink && a.reverse == b.reverse && a.underline == b.underline;
}

bool looksNormalWhenBlank(const CellStyle& s) {
  return s.background < 0 && !s.reverse && !s.underline;
}

// A blank shows only its background (its foreground where reversed) and an underline.
bool sameBlankLook(const CellStyle& a, const CellStyle& b) {
  return a.reverse == b.reverse && a.underline == b.underline &&
         (a.reverse ? a.foreground == b.foreground : a.background == b.background);
}

// Blanks are compared more loosely than other glyphs, so a blank whose foreground alone changed is
// not sent again unless it is reversed.
bool sameLook(const TerminalCell& a, const TerminalCell& b) {
  if (a.glyph != b.glyph) return false;
  return a.glyph == U' ' ? sameBlankLook(a.style, b.style) : sameStyle(a.style, b.style);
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

CellStyle normalStyle() {
  CellStyle s;
  s.foreground = -1;
  s.background = -1;
  return s;
}

// Text beyond the terminal's size is cut off, and cells beyond the PC screen keep the default
// blank.
std::vector<TerminalCell> pcScreenCells(const std::array<std::uint16_t, TextScreen::kCells>& screen,
                                        const std::array<CellStyle, 256>& styles, int columns,
                                        int rows) {
  std::vector<TerminalCell> cells(static_cast<std::size_t>(columns) * rows);
  for (int y = 0; y < TextScreen::kRows && y < rows; ++y)
    for (int x = 0; x < TextScreen::kColumns && x < columns; ++x) {
      // The high byte is the attribute and the low byte the character: 0x1F41 is character 0x41,
      // "A", in styles[0x1F].
      const std::uint16_t cell = screen[static_cast<std::size_t>(y) * TextScreen::kColumns + x];
      const CellStyle& style = styles[cell >> 8];
      cells[static_cast<std::size_t>(y) * columns + x] = {
          style.invisible ? U' ' : cp437ToUnicode(static_cast<std::uint8_t>(cell & 0xFF)), style};
    }
  return cells;
}

// Decides once whether style changes can be merged into one sequence. The first test also keeps
// the loop below from calling an empty function. Three colours are sampled because terminals often
// write low, bright and higher colour numbers in different forms. The reset string is not tested,
// since a merged sequence uses the parameter 0 in its place.
TextRenderer::TextRenderer(TerminalCodes codes) : codes_(std::move(codes)) {
  combinedStyles_ = codes_.foreground && codes_.background;
  for (int colour : {1, 12, 200})
    combinedStyles_ = combinedStyles_ && sgrParameters(codes_.foreground(colour)) &&
                      sgrParameters(codes_.background(colour));
  for (const std::string* flag : {&codes_.bold, &codes_.blink, &codes_.reverse, &codes_.underline})
    combinedStyles_ = combinedStyles_ && (flag->empty() || sgrParameters(*flag));
  setTerminalSize(columns_, rows_);
}

// A size below 1 is raised to 1, so the grid is never empty and render() can divide by columns_.
void TextRenderer::setTerminalSize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  state_.shown.assign(static_cast<std::size_t>(columns_) * rows_, TerminalCell{});
  state_.known.assign(state_.shown.size(), 0);
  forgetTerminalState();
}

// The cells in `shown` stay but no longer count, so the next update writes every cell. With the
// row at -1 the first move is absolute, and with the style unknown the first style change starts
// with a reset.
void TextRenderer::forgetTerminalState() {
  state_.current = normalStyle();
  state_.styleKnown = false;
  state_.row = state_.column = -1;
  std::fill(state_.known.begin(), state_.known.end(), 0);
}

bool TextRenderer::erasable(const CellStyle& style) const {
  // Erased cells take the current background where the terminal erases in colour, the
  // normal one elsewhere; never a reverse or an underline.
  return !style.reverse && !style.underline &&
         (codes_.eraseInColour || looksNormalWhenBlank(style));
}

// Returns nothing when the style is already in force. Otherwise it lists the needed strings, after
// a reset if something must go off. Going from bold in colour 1 to plain colour 4 gives the reset
// and the colour, on many terminals "\x1b[0;34m".
std::string TextRenderer::styleChange(const State& st, const CellStyle& s) const {
  if (st.styleKnown && sameStyle(s, st.current)) return {};
  CellStyle from = st.current;
  // Attributes can only be switched off all together.
  const bool reset = !st.styleKnown || (from.bold && !s.bold) || (from.blink && !s.blink) ||
                     (from.reverse && !s.reverse) || (from.underline && !s.underline) ||
                     (s.foreground < 0 && from.foreground >= 0) ||
                     (s.background < 0 && from.background >= 0);
  std::vector<std::string> parts;
  if (reset) {
    parts.push_back(codes_.reset);
    // The reset also took away what should stay, so the comparisons below start from the normal
    // style and switch it on again.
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

void TextRenderer::setStyle(State& st, const CellStyle& s, std::string& out) const {
  out += styleChange(st, s);
  st.current = s;
  st.styleKnown = true;
}

// The shortest way along one row, assuming the cursor is already on `row`. An empty string means
// no move is needed; nullopt means the terminal offers none.
std::optional<std::string> TextRenderer::horizontalMove(
    const State& st, int from, int to, int row, const std::vector<TerminalCell>& cells) const {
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
    // Rewriting uses the style now in force, so that must be known and match each cell exactly.
    // Passing over two plain letters costs 2 bytes, where "\x1b[2C" costs 4.
    bool possible = st.styleKnown;
    for (int c = from; possible && c < to; ++c) {
      const std::size_t i = static_cast<std::size_t>(row) * columns_ + c;
      possible =
          st.known[i] && sameLook(cells[i], st.shown[i]) && sameStyle(cells[i].style, st.current);
      if (possible) appendUtf8(again, cells[i].glyph);
    }
    if (possible) consider(std::move(again));
  } else {
    if (codes_.left) consider(codes_.left(-n));
    if (!codes_.left1.empty() && -n <= kMaxSteps) consider(repeated(codes_.left1, -n));
  }
  return best;
}

// Starts from the absolute move and replaces it only with something shorter. Each way to the row
// is paired with each way to the column, the vertical part first because horizontalMove() may
// rewrite cells of the target row. From row 4, column 40 to row 5, column 0, a line feed and a
// carriage return take 2 bytes, where "\x1b[6;1H" takes 6.
std::string TextRenderer::bestMove(const State& st, int row, int column,
                                   const std::vector<TerminalCell>& cells) const {
  std::string best = codes_.moveTo(row, column);
  // With the row unknown, nothing relative can be trusted.
  if (st.row < 0) return best;
  auto consider = [&](const std::string& vertical, const std::optional<std::string>& across) {
    if (across && vertical.size() + across->size() < best.size()) best = vertical + *across;
  };
  std::vector<std::string> verticals;
  const int n = row - st.row;
  // On the same row the vertical part is an empty string, so the pairings below still run.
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
    if (st.column >= 0) consider(vertical, horizontalMove(st, st.column, column, row, cells));
    if (!codes_.carriageReturn.empty()) {
      const auto across = horizontalMove(st, 0, column, row, cells);
      if (across) consider(vertical, codes_.carriageReturn + *across);
    }
    if (codes_.column) consider(vertical, codes_.column(column));
  }
  return best;
}

// Chooses the blank look shared by the most cells, so that the fewest blanks need drawing after
// the clear. On a tie the look met first wins, and without erasable blanks it is the normal look.
void TextRenderer::clearScreen(State& st, const std::vector<TerminalCell>& cells,
                               std::string& out) const {
  // Cleared in the look most blanks have where the terminal erases in colour, in its normal
  // look otherwise.
  std::vector<std::pair<CellStyle, int>> blanks;
  for (const TerminalCell& cell : cells) {
    if (cell.glyph != U' ' || !erasable(cell.style)) continue;
    auto it = std::find_if(blanks.begin(), blanks.end(),
                           [&](const auto& b) { return sameBlankLook(b.first, cell.style); });
    if (it == blanks.end())
      blanks.emplace_back(cell.style, 1);
    else
      ++it->second;
  }
  CellStyle style = normalStyle();
  int most = 0;
  for (const auto& [s, n] : blanks)
    if (n > most && (codes_.eraseInColour || looksNormalWhenBlank(s))) style = s, most = n;
  // The style must be set before the clear, since a terminal that erases in colour fills the
  // screen with the background then in force.
  setStyle(st, style, out);
  out += codes_.clear;
  // Clearing leaves the cursor at home and the whole grid known, so render() goes on to write only
  // cells that differ from this blank.
  st.row = st.column = 0;
  std::fill(st.shown.begin(), st.shown.end(), TerminalCell{U' ', style});
  std::fill(st.known.begin(), st.known.end(), 1);
}

// Walks the grid row by row and updates `st` along with the output. `cells` must have columns_ x
// rows_ entries, which update() checks.
std::string TextRenderer::render(State& st, const std::vector<TerminalCell>& cells,
                                 bool clearFirst) const {
  std::string out;
  if (clearFirst) clearScreen(st, cells, out);
  const int count = columns_ * rows_;
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    if (st.known[at] && sameLook(cells[at], st.shown[at])) continue;
    const int row = i / columns_, column = i % columns_;
    const TerminalCell& cell = cells[at];

    if (cell.glyph == U' ' && erasable(cell.style)) {
      // A run of blanks of this look: erased in one, where that is shorter than writing it.
      const int rowEnd = (row + 1) * columns_;
      // `end` stops after the last blank with this background; `lastNeeded` is the last of them
      // that the terminal does not show yet. Blanks already right between two wrong ones are
      // erased again, but those after the last wrong one are not counted.
      int end = i, lastNeeded = i;
      for (; end < rowEnd; ++end) {
        const TerminalCell& c = cells[static_cast<std::size_t>(end)];
        if (c.glyph != U' ' || c.style.reverse || c.style.underline ||
            c.style.background != cell.style.background)
          break;
        if (!st.known[static_cast<std::size_t>(end)] ||
            !sameLook(c, st.shown[static_cast<std::size_t>(end)]))
          lastNeeded = end;
      }
      const int needed = lastNeeded - i + 1;
      std::string erase;
      int erased = 0;
      // Erasing to the end of the line is allowed only when the run reaches it, as it would wipe
      // later text otherwise. With the 3 bytes of "\x1b[K" it pays from 4 needed cells on.
      if (end == rowEnd && !codes_.eraseLine.empty() &&
          static_cast<int>(codes_.eraseLine.size()) < needed) {
        erase = codes_.eraseLine;
        erased = rowEnd - i;
      } else if (codes_.erase) {
        // The cursor stays, so the next cell costs a move more.
        std::string e = codes_.erase(needed);
        // The 4 stands for that extra move. "\x1b[9X" has 4 bytes, and 4 + 4 < 9 holds, so nine
        // blanks are erased; eight are written as spaces, since 4 + 4 < 8 fails.
        if (static_cast<int>(e.size()) + 4 < needed) {
          erase = std::move(e);
          erased = needed;
        }
      }
      if (erased > 0) {
        // The move comes before the style change because it may write unchanged cells again, which
        // must appear in the style still in force. The erase comes after the style change because
        // it may take its background.
        if (row != st.row || column != st.column) out += bestMove(st, row, column, cells);
        st.row = row;
        st.column = column;
        setStyle(st, cell.style, out);
        out += erase;
        for (int k = i; k < i + erased; ++k) {
          st.shown[static_cast<std::size_t>(k)] = cells[static_cast<std::size_t>(k)];
          st.known[static_cast<std::size_t>(k)] = 1;
        }
        // The loop's own ++i steps past the last erased cell.
        i += erased - 1;
        continue;
      }
    }

    // Cells in sequence need no move, as the cursor has already advanced. As with erasing, the
    // move must precede the style change.
    if (row != st.row || column != st.column) out += bestMove(st, row, column, cells);
    setStyle(st, cell.style, out);
    appendUtf8(out, cell.glyph);
    st.shown[at] = cell;
    st.known[at] = 1;
    st.row = row;
    // Past the last column the terminal's cursor waits to wrap: its column is unknown.
    st.column = column + 1 < columns_ ? column + 1 : -1;
  }
  return out;
}

// A grid of another size gives no bytes and leaves the record as it was, so after a resize
// setTerminalSize() must come first.
std::string TextRenderer::update(const std::vector<TerminalCell>& cells, bool full,
                                 std::optional<std::pair<int, int>> cursor) {
  if (cells.size() != state_.shown.size()) return {};
  std::string out;
  if (full) {
    out = render(state_, cells, true);
  } else {
    // Where much changes, clearing first may be the shorter: both are tried.
    std::size_t changed = 0;
    for (std::size_t i = 0; i < cells.size(); ++i)
      changed += !state_.known[i] || !sameLook(cells[i], state_.shown[i]);
    // On an 80 x 25 grid this means more than 500 changed cells. Below that only the direct
    // drawing is made, which saves rendering twice.
    if (changed > cells.size() / 4) {
      // Copied before render() changes state_, so both attempts start from the same terminal.
      State cleared = state_;
      out = render(state_, cells, false);
      std::string other = render(cleared, cells, true);
      if (other.size() < out.size()) {
        out = std::move(other);
        // The record must belong to the bytes that are sent, so the cleared state replaces the
        // other along with its output.
        state_ = std::move(cleared);
      }
    } else {
      out = render(state_, cells, false);
    }
  }
  // The pair is column then row, while bestMove() takes the row first. A position outside the grid
  // is ignored, leaving the cursor where drawing ended. The move is made even when no cell
  // changed.
  if (cursor) {
    const auto [x, y] = *cursor;
    if (x >= 0 && y >= 0 && x < columns_ && y < rows_ && (state_.row != y || state_.column != x)) {
      out += bestMove(state_, y, x, cells);
      state_.row = y;
      state_.column = x;
    }
  }
  return out;
}

}  // namespace blax
