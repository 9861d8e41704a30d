// Shows the VGA frame buffer on the terminal, full screen with the picture's shape kept:
//   - as a kitty image (a PNG) or a sixel image (libchafa) where the terminal has one of
//     those protocols,
//   - otherwise as block symbols: each cell split into 2 x 2 quadrants, drawn with the
//     quadrant block characters in two of the picture's own colours (exact on terminals
//     with direct colour, the nearest terminal colours otherwise), and the texts the
//     graphics kit drew written over them as characters, which symbols cannot make legible.

#include "platform/terminal/graphics_view.h"

#include <chafa.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/kitty_image.h"

namespace blax {
namespace {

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
// Pixels marked in `hidden` (the texts' own, which are written as characters instead) do not
// count.
SymbolCell symbolFor(const Vga& vga, const std::vector<bool>& hidden, int x0, int x1, int y0,
                     int y1) {
  std::array<int, 16> total{};
  std::array<std::array<int, 16>, 4> quadrant{};
  const int xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (hidden[static_cast<std::size_t>(y) * Vga::kWidth + x]) continue;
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

// A terminal colour as a cell's foreground or background: on terminals of 8 colours the
// bright ones are shown bold as foregrounds and as their dark halves as backgrounds.
CellStyle cellStyle(int fg, int bg, int colours) {
  CellStyle s;
  s.foreground = fg;
  s.background = bg;
  if (colours < 16) {
    if (fg >= 8 && fg <= 15) s.foreground = fg - 8, s.bold = true;
    if (bg >= 8 && bg <= 15) s.background = bg - 8;
  }
  return s;
}

}  // namespace

std::vector<TerminalCell> symbolCells(const Vga& vga, const GraphicsTarget& target) {
  if (target.colours < 8 || !target.nearestColour || target.columns < 1 || target.rows < 1)
    return {};
  // Cells are about twice as tall as wide.
  const Placement p = placeFor(target.columns, target.rows, 1, 2);
  std::array<int, 16> terminalColour{};
  for (std::size_t c = 0; c < 16; ++c) terminalColour[c] = target.nearestColour(vga.palette()[c]);
  auto style = [&](int fg, int bg) {
    return cellStyle(terminalColour[static_cast<std::size_t>(fg)],
                     terminalColour[static_cast<std::size_t>(bg)], target.colours);
  };
  // The texts' pixels: of the text's colour, inside its box.
  std::vector<bool> hidden(vga.frame().size(), false);
  for (const VgaText& text : vga.texts())
    for (int y = std::max(0, text.y); y < std::min(Vga::kHeight, text.y + text.height); ++y)
      for (int x = std::max(0, text.x); x < std::min(Vga::kWidth, text.x + text.width); ++x)
        if (vga.pixel(x, y) == text.colour)
          hidden[static_cast<std::size_t>(y) * Vga::kWidth + x] = true;
  std::vector<TerminalCell> grid(static_cast<std::size_t>(target.columns) * target.rows);
  std::vector<SymbolCell> picture(static_cast<std::size_t>(p.rows) * p.columns);
  auto at = [&](int row, int column) -> TerminalCell& {
    return grid[static_cast<std::size_t>(p.top + row) * target.columns + p.left + column];
  };
  for (int row = 0; row < p.rows; ++row) {
    const int y0 = row * Vga::kHeight / p.rows;
    const int y1 = std::max(y0 + 1, (row + 1) * Vga::kHeight / p.rows);
    for (int column = 0; column < p.columns; ++column) {
      const int x0 = column * Vga::kWidth / p.columns;
      const int x1 = std::max(x0 + 1, (column + 1) * Vga::kWidth / p.columns);
      const SymbolCell cell = symbolFor(vga, hidden, x0, x1, y0, y1);
      picture[static_cast<std::size_t>(row) * p.columns + column] = cell;
      at(row, column) = {static_cast<char32_t>(cell.glyph),
                         style(cell.foreground, cell.background)};
    }
  }
  // A text's box shows no symbols: what is left of large letters, or of a bar that holds the
  // text, would only blur the characters. A cell whose middle lies in a box takes the colour
  // the picture has around the text there.
  for (const VgaText& text : vga.texts()) {
    for (int row = 0; row < p.rows; ++row) {
      const int y = (2 * row + 1) * Vga::kHeight / (2 * p.rows);
      if (y < text.y || y >= text.y + text.height) continue;
      for (int column = 0; column < p.columns; ++column) {
        const int x = (2 * column + 1) * Vga::kWidth / (2 * p.columns);
        if (x < text.x || x >= text.x + text.width) continue;
        SymbolCell& cell = picture[static_cast<std::size_t>(row) * p.columns + column];
        cell = {L' ', cell.background, cell.background};
        at(row, column) = {U' ', style(cell.background, cell.background)};
      }
    }
  }
  // Each text over the cells nearest to its box: aligned as the picture aligned it, on the
  // row of its middle, inside the picture, on the background the picture has there.
  for (const VgaText& text : vga.texts()) {
    const int length = static_cast<int>(text.text.size());
    if (length == 0) continue;
    const int row =
        std::clamp((2 * text.y + text.height) * p.rows / (2 * Vga::kHeight), 0, p.rows - 1);
    // The nearest column to where the picture aligned the text: its left end, centre or right
    // end.
    const double scale = static_cast<double>(p.columns) / Vga::kWidth;
    int first = 0;
    if (text.align == TextAlign::kLeft) {
      first = static_cast<int>(std::floor(text.anchorX * scale + 0.5));
    } else if (text.align == TextAlign::kRight) {
      first = static_cast<int>(std::floor(text.anchorX * scale + 0.5)) - length;
    } else {
      const double centre = (text.x + text.width / 2.0) * scale;
      first = static_cast<int>(centre - length / 2.0 + 0.5);
    }
    first = std::clamp(first, 0, std::max(0, p.columns - length));
    const int ink = text.colour & 15;
    for (int i = 0; i < length && first + i < p.columns; ++i) {
      const SymbolCell& under = picture[static_cast<std::size_t>(row) * p.columns + first + i];
      // Where the text's own colour is the one around it, the cell's other colour is.
      const int background = under.background != ink ? under.background : under.foreground;
      at(row, first + i) = {
          cp437ToUnicode(static_cast<std::uint8_t>(text.text[static_cast<std::size_t>(i)])),
          style(ink, background)};
    }
  }
  return grid;
}

namespace {

// --- sixel and kitty images ---

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The sixel image of the frame, drawn by libchafa to the size of `p` in pixels.
std::string sixelImage(const Vga& vga, const Placement& p, double cellWidth, double cellHeight) {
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
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_geometry(config, p.columns, p.rows);
  chafa_canvas_config_set_cell_geometry(config, static_cast<int>(cellWidth),
                                        static_cast<int>(cellHeight));
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  if (!canvas) return {};
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), Vga::kWidth,
                               Vga::kHeight, Vga::kWidth * 4);
  // The terminal database may not know the terminal for sixel (it was asked, or chosen by
  // the setting): the generic sequences fill the gaps.
  TermInfo info = detectTerminal();
  TermInfo fallback(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
  if (info && fallback) chafa_term_info_supplement(info.get(), fallback.get());
  GString* out = chafa_canvas_print(canvas, info.get());
  chafa_canvas_unref(canvas);
  if (!out) return {};
  std::string image(out->str, out->len);
  g_string_free(out, TRUE);
  return image;
}

}  // namespace

bool showImage(const Vga& vga, const GraphicsTarget& target) {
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
  std::string image;
  if (target.mode == PictureMode::Kitty) {
    const std::vector<std::uint8_t> png = encodePng(vga);
    if (png.empty()) return false;
    // A new picture replaces the one shown before.
    image = std::string(pictureRemoval(PictureMode::Kitty)) +
            kittyImageSequence(png, p.columns, p.rows);
  } else {
    image = sixelImage(vga, p, cellWidth, cellHeight);
    if (image.empty()) return false;
  }
  const std::string home =
      "\x1b[" + std::to_string(p.top + 1) + ";" + std::to_string(p.left + 1) + "H";
  return writeAll(target.outputFd, home + image);
}

bool pictureModeNeedsAnswers(std::string_view setting, bool multiplexer) {
  return (setting.empty() || setting == "auto") && !multiplexer;
}

PictureMode choosePictureMode(std::string_view setting, bool multiplexer,
                              const TerminalAnswers& answers, PictureMode fromDatabase) {
  if (setting == "none") return PictureMode::None;
  if (setting == "symbols") return PictureMode::Symbols;
  if (setting == "sixel") return PictureMode::Sixel;
  if (setting == "kitty") return PictureMode::Kitty;
  if (multiplexer) return PictureMode::Symbols;
  if (answers.kitty) return PictureMode::Kitty;
  if (answers.sixel) return PictureMode::Sixel;
  // A terminal that answered has told what it can do; the database is for those that did
  // not.
  return answers.answered ? PictureMode::Symbols : fromDatabase;
}

std::string_view pictureSetting() {
  const char* setting = std::getenv("BLAX_GRAPHICS");
  return setting ? setting : "";
}

bool insideMultiplexer() {
  if (std::getenv("TMUX") || std::getenv("STY")) return true;
  const char* term = std::getenv("TERM");
  const std::string_view t = term ? term : "";
  return t.starts_with("screen") || t.starts_with("tmux");
}

PictureMode pictureModeFromDatabase() {
  const TermInfo info = detectTerminal();
  if (!info) return PictureMode::Symbols;
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return PictureMode::Kitty;
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS)) return PictureMode::Sixel;
  return PictureMode::Symbols;
}

bool graphicsViewAvailable(const GraphicsTarget& target) {
  switch (target.mode) {
    case PictureMode::None:
      return false;
    case PictureMode::Symbols:
      return target.colours >= 8;
    case PictureMode::Sixel:
    case PictureMode::Kitty:
      break;
  }
  return true;
}

std::string_view pictureRemoval(PictureMode mode) {
  // Kitty keeps pictures apart from the text cells; sixel pictures live in the cells and go
  // with the text screen's full redraw.
  return mode == PictureMode::Kitty ? "\x1b_Ga=d,q=2\x1b\\" : "";
}

void leaveGraphics(const GraphicsTarget& target) {
  writeAll(target.outputFd, pictureRemoval(target.mode));
}

}  // namespace blax
