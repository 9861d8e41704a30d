// Shows the VGA frame buffer on the terminal, full screen with the picture's shape kept:
//   - as a sixel or kitty image where the terminal has one of those protocols (libchafa),
//   - otherwise as block symbols: each cell split into 2 x 2 quadrants, drawn with the
//     quadrant block characters in two of the picture's own colours (exact on terminals
//     with direct colour, the nearest terminal colours otherwise).
// The choice follows the environment setting BLAX_GRAPHICS:
//   sixel | kitty | symbols   use that way of showing the picture;
//   none                      show no graphics (the title shows its text banner and the
//                             histograms are not offered);
//   unset or auto             kitty or sixel where libchafa's terminal database knows the
//                             terminal for it, block symbols otherwise and inside tmux or
//                             screen, which do not pass images through.

#include "platform/terminal/graphics_view.h"

#include <chafa.h>
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace blax {
namespace {

enum class ViewMode { None, Symbols, Sixel, Kitty };

bool insideMultiplexer() {
  if (std::getenv("TMUX") || std::getenv("STY")) return true;
  const char* term = std::getenv("TERM");
  const std::string_view t = term ? term : "";
  return t.starts_with("screen") || t.starts_with("tmux");
}

struct TermInfoDeleter {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};
using TermInfo = std::unique_ptr<ChafaTermInfo, TermInfoDeleter>;

TermInfo detectTerminal() {
  gchar** envp = g_get_environ();
  TermInfo info(chafa_term_db_detect(chafa_term_db_get_default(), envp));
  g_strfreev(envp);
  return info;
}

ViewMode chosenMode() {
  const char* setting = std::getenv("BLAX_GRAPHICS");
  const std::string_view s = setting ? setting : "";
  if (s == "none") return ViewMode::None;
  if (s == "symbols") return ViewMode::Symbols;
  if (s == "sixel") return ViewMode::Sixel;
  if (s == "kitty") return ViewMode::Kitty;
  if (insideMultiplexer()) return ViewMode::Symbols;
  const TermInfo info = detectTerminal();
  if (!info) return ViewMode::Symbols;
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return ViewMode::Kitty;
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS)) return ViewMode::Sixel;
  return ViewMode::Symbols;
}

// --- block symbols ---

// Quadrant characters by mask: 1 top left, 2 top right, 4 bottom left, 8 bottom right.
constexpr std::array<wchar_t, 16> kQuadrants{
    L' ',      L'\u2598', L'\u259D', L'\u2580', L'\u2596', L'\u258C', L'\u259E', L'\u259B',
    L'\u2597', L'\u259A', L'\u2590', L'\u259C', L'\u2584', L'\u2599', L'\u259F', L'\u2588'};

int distance(const Rgb& a, const Rgb& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

struct SymbolCell {
  wchar_t glyph;
  int foreground, background;  // palette indices
};

// One cell from the frame's region [x0, x1) x [y0, y1): the most frequent colour is the
// background, the next one the ink; a quadrant shows ink if any of its pixels has it, so
// that thin lines stay visible.
SymbolCell symbolFor(const Vga& vga, int x0, int x1, int y0, int y1) {
  std::array<int, 16> total{};
  std::array<std::array<int, 16>, 4> quadrant{};
  const int xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const int c = vga.pixel(x, y);
      ++total[static_cast<std::size_t>(c)];
      ++quadrant[static_cast<std::size_t>((x >= xm ? 1 : 0) + (y >= ym ? 2 : 0))]
                [static_cast<std::size_t>(c)];
    }
  int background = 0;
  for (int c = 1; c < 16; ++c)
    if (total[static_cast<std::size_t>(c)] > total[static_cast<std::size_t>(background)])
      background = c;
  int ink = -1;
  for (int c = 0; c < 16; ++c) {
    if (c == background || total[static_cast<std::size_t>(c)] == 0) continue;
    if (ink < 0 || total[static_cast<std::size_t>(c)] > total[static_cast<std::size_t>(ink)])
      ink = c;
  }
  if (ink < 0) return {L' ', background, background};
  const Rgb inkRgb = vga.palette()[static_cast<std::size_t>(ink)];
  const Rgb backRgb = vga.palette()[static_cast<std::size_t>(background)];
  int mask = 0;
  for (int q = 0; q < 4; ++q) {
    bool showsInk = quadrant[static_cast<std::size_t>(q)][static_cast<std::size_t>(ink)] > 0;
    if (!showsInk) {
      // A quadrant of third colours goes to whichever of the two is nearer.
      int best = -1;
      for (int c = 0; c < 16; ++c)
        if (c != background &&
            quadrant[static_cast<std::size_t>(q)][static_cast<std::size_t>(c)] >
                quadrant[static_cast<std::size_t>(q)][static_cast<std::size_t>(background)] &&
            (best < 0 || quadrant[static_cast<std::size_t>(q)][static_cast<std::size_t>(c)] >
                             quadrant[static_cast<std::size_t>(q)][static_cast<std::size_t>(best)]))
          best = c;
      if (best >= 0) {
        const Rgb rgb = vga.palette()[static_cast<std::size_t>(best)];
        showsInk = distance(rgb, inkRgb) < distance(rgb, backRgb);
      }
    }
    if (showsInk) mask |= 1 << q;
  }
  return {kQuadrants[static_cast<std::size_t>(mask)], ink, background};
}

struct Placement {
  int left, top, columns, rows;
};

// The largest area of the terminal with the picture's 4:3 shape, centred.
Placement placeFor(int columns, int rows, double cellWidth, double cellHeight) {
  const double aspect = static_cast<double>(Vga::kWidth) / Vga::kHeight;
  int width =
      std::max(1, std::min(columns, static_cast<int>(rows * cellHeight * aspect / cellWidth)));
  int height =
      std::max(1, std::min(rows, static_cast<int>(width * cellWidth / aspect / cellHeight + 0.5)));
  return {(columns - width) / 2, (rows - height) / 2, width, height};
}

bool showSymbols(const Vga& vga, const GraphicsTarget& target) {
  if (target.colours < 8 || !target.colourPair || !target.nearestColour) return false;
  // Cells are about twice as tall as wide.
  const Placement p = placeFor(std::max(1, target.columns), std::max(1, target.rows), 1, 2);
  std::array<int, 16> terminalColour{};
  for (std::size_t c = 0; c < 16; ++c) terminalColour[c] = target.nearestColour(vga.palette()[c]);
  for (int row = 0; row < p.rows; ++row) {
    const int y0 = row * Vga::kHeight / p.rows;
    const int y1 = std::max(y0 + 1, (row + 1) * Vga::kHeight / p.rows);
    for (int column = 0; column < p.columns; ++column) {
      const int x0 = column * Vga::kWidth / p.columns;
      const int x1 = std::max(x0 + 1, (column + 1) * Vga::kWidth / p.columns);
      const SymbolCell cell = symbolFor(vga, x0, x1, y0, y1);
      int pair = target.colourPair(terminalColour[static_cast<std::size_t>(cell.foreground)],
                                   terminalColour[static_cast<std::size_t>(cell.background)]);
      const wchar_t glyph[2] = {cell.glyph, 0};
      cchar_t cc;
      setcchar(&cc, glyph, A_NORMAL, 0, &pair);
      mvadd_wch(p.top + row, p.left + column, &cc);
    }
  }
  return true;
}

// --- sixel and kitty images ---

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool showImage(const Vga& vga, const GraphicsTarget& target, ViewMode mode) {
  double cellWidth = 10, cellHeight = 20;
  winsize ws{};
  if (ioctl(target.outputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 &&
      ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
    cellWidth = static_cast<double>(ws.ws_xpixel) / ws.ws_col;
    cellHeight = static_cast<double>(ws.ws_ypixel) / ws.ws_row;
  }
  // One row is kept free so that the image never makes the terminal scroll.
  const Placement p =
      placeFor(std::max(1, target.columns), std::max(1, target.rows - 1), cellWidth, cellHeight);

  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(Vga::kWidth) * Vga::kHeight * 4);
  for (std::size_t i = 0; i < vga.frame().size(); ++i) {
    const Rgb& c = vga.palette()[vga.frame()[i]];
    rgba[4 * i] = c.r;
    rgba[4 * i + 1] = c.g;
    rgba[4 * i + 2] = c.b;
    rgba[4 * i + 3] = 255;
  }
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_pixel_mode(
      config, mode == ViewMode::Kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_geometry(config, p.columns, p.rows);
  chafa_canvas_config_set_cell_geometry(config, static_cast<int>(cellWidth),
                                        static_cast<int>(cellHeight));
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  if (!canvas) return false;
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), Vga::kWidth,
                               Vga::kHeight, Vga::kWidth * 4);
  // An explicit choice may name a protocol the terminal database does not know the
  // terminal for: the generic sequences fill the gaps.
  TermInfo info = detectTerminal();
  TermInfo fallback(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
  if (info && fallback) chafa_term_info_supplement(info.get(), fallback.get());
  GString* out = chafa_canvas_print(canvas, info.get());
  chafa_canvas_unref(canvas);
  if (!out) return false;
  if (target.flushCurses) target.flushCurses();
  // A new kitty image replaces the one shown before.
  const std::string clear = mode == ViewMode::Kitty ? "\x1b_Ga=d\x1b\\" : "";
  const std::string home =
      clear + "\x1b[" + std::to_string(p.top + 1) + ";" + std::to_string(p.left + 1) + "H";
  const bool ok = writeAll(target.outputFd, home) &&
                  writeAll(target.outputFd, std::string_view(out->str, out->len));
  g_string_free(out, TRUE);
  return ok;
}

}  // namespace

bool graphicsViewAvailable(const GraphicsTarget& target) {
  switch (chosenMode()) {
    case ViewMode::None:
      return false;
    case ViewMode::Symbols:
      return target.colours >= 8;
    case ViewMode::Sixel:
    case ViewMode::Kitty:
      break;
  }
  return true;
}

bool showFrameBuffer(const Vga& vga, const GraphicsTarget& target) {
  const ViewMode mode = chosenMode();
  switch (mode) {
    case ViewMode::None:
      return false;
    case ViewMode::Symbols:
      return showSymbols(vga, target);
    case ViewMode::Sixel:
    case ViewMode::Kitty:
      // A terminal that turns out not to take the image still gets the symbols.
      return showImage(vga, target, mode) || showSymbols(vga, target);
  }
  return false;
}

void leaveGraphics(const GraphicsTarget& target) {
  // Kitty keeps images apart from the text cells: delete them. Sixel images live in the
  // cells and go with the text screen's full redraw.
  if (chosenMode() == ViewMode::Kitty) writeAll(target.outputFd, "\x1b_Ga=d\x1b\\");
}

}  // namespace blax
