/*
 * Charts one store's latest periods, at most six, as bars in graphics mode. showHistograms() runs
 * the flow: it copies the figures out of the market state, builds a painter over them and
 * alternates between menu and chart until End is pressed. The painter fixes its measures in the
 * constructor, and axes, scale and bars step along them with the same rounding, so ticks and bar
 * edges meet. drawChartScreen() has to come before drawMenu(), which clears only the inside of the
 * frame. Drawing methods leave viewport, colours and text style changed, so the order of calls
 * within drawChart() matters.
 */
#include "console/histograms.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/kit.h"
#include "console/session_view.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/random.h"
#include "platform/vga.h"
#include "records/market_state.h"

namespace blax {

// Name, bar colour and the amount one step of the vertical scale stands for. Entry 0 is blank so
// that the digit pressed is the index. The amounts must agree with the labels in drawScale(): a
// sales step is 10000, labelled 10K, 30K and so on.
const std::array<ChartKind, kChartCount + 1> kChartKinds{{
    {"", 1, 1},
    {"PROFIT", 3, 100},
    {"SALES", 2, 10000},
    {"NET WORTH", 4, 10000},
    {"GROSS MARGIN", 5, 1000},
    {"MARKET SHARE", 12, 10},
}};

namespace {

constexpr int kLineColour = 1;
// Passed to setBkColor(), so pixels of colour 0, and with them the erasing empty fills, show this
// colour.
constexpr int kBackgroundColour = 15;
constexpr int kTitleColour = 4;
constexpr std::uint8_t kScanEnter = 28;
constexpr std::uint8_t kScanEnd = 79;
// The digits' scan codes are consecutive, so the option is the code less this one, plus 1.
constexpr std::uint8_t kScanDigit1 = 2;
constexpr std::uint8_t kScanDigit5 = 6;

// Options are numbered as in kChartKinds. Number 5 is the default case, so an unexpected number
// would read the share of sales too.
double storeValue(const HistoryRecord& r, int option, int store) {
  const auto s = static_cast<std::size_t>(store);
  switch (option) {
    case 1:
      return r.storeNetProfit[s].toDouble();
    case 2:
      return r.storeSales[s].toDouble();
    case 3:
      return r.storeNetWorth[s].toDouble();
    case 4:
      return r.storeGrossMargin[s].toDouble();
    default:
      return r.storeShareOfSales[s].toDouble();
  }
}

// Leaves graphics for the text mode on every way out, exceptions included.
class GraphicsSession {
 public:
  GraphicsSession(Graphics& g, int textMode) : g_(g), textMode_(textMode) { g_.initGraph(); }
  ~GraphicsSession() { g_.closeGraph(textMode_); }
  // A copy would switch to text mode a second time when destroyed.
  GraphicsSession(const GraphicsSession&) = delete;
  GraphicsSession& operator=(const GraphicsSession&) = delete;

 private:
  Graphics& g_;
  int textMode_;
};

// Other keys are read and dropped, the help key among them.
void waitFor(Kit& kit, std::uint8_t scan) {
  while (kit.readKey().scan != scan) {
  }
}

}  // namespace

HistogramData prepareHistogramData(const SessionView& session, const MarketState& market) {
  HistogramData d;
  d.store = std::clamp<int>(session.currentStore, 1, 4);
  d.managerName = session.managerName[static_cast<std::size_t>(d.store)];
  d.periodCount = session.currentPeriod;
  const int m = d.periodCount;
  // In period 9 six periods are shown, from 4 on, and the offset is 3: period 4 less 3 is column
  // 1. In period 0 nothing is shown and the loops below do not run.
  d.shown = std::min(m, 6);
  d.firstPeriod = m > 6 ? m - 5 : 1;
  d.offset = m > 6 ? m - 6 : 0;
  // Columns run from the oldest period to the newest, the records the other way: with six shown,
  // column 1 takes record 6 and column 6 takes record 1.
  for (int option = 1; option <= kChartCount; ++option)
    for (int k = 1; k <= d.shown; ++k)
      d.values[static_cast<std::size_t>(option)][static_cast<std::size_t>(k)] = storeValue(
          market.historyRecords[static_cast<std::size_t>(d.shown + 1 - k)], option, d.store);
  return d;
}

HistogramPainter::HistogramPainter(Graphics& g, const HistogramData& data)
    : g_(g), data_(data), maxX_(g.maxX()), maxY_(g.maxY()) {
  w_ = maxX_ - 12;
  h_area_ = maxY_ - 58;
  // The font has to be set before it is measured. Its 8 pixels make t_ 12, and on the 640 x 480
  // screen a_ becomes 409, v_ 24.8125 and h_ 44.5.
  g_.setTextStyle(GraphicsFont::Default, 1);
  t_ = g_.textHeight("M") + 4;
  a_ = h_area_ - t_;
  v_ = (h_area_ - 2.0 * t_) / 16;
  h_ = (w_ - 30.0 * t_) / 6;
  int y = a_;
  // Rounded at each step, as drawScale() does, so that the zero line falls on a tick: 409, 384,
  // 359 and on down to 209. Rounding the whole distance once would give 211.
  for (int i = 0; i < 8; ++i) y = roundHalfAway(y - v_);
  y0_ = y;
}

void HistogramPainter::writeStatusBar(std::string_view text) {
  g_.setTextStyle(GraphicsFont::Default, 1);
  g_.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
  g_.setViewPort(0, 0, maxX_, maxY_, true);
  g_.setColor(kLineColour);
  g_.setLineStyle(LineStyle::Solid, kNormalWidth);
  g_.rectangle(0, maxY_ - 15, maxX_, maxY_ - 1);
  // The inside of the outline. The old text is erased here before the new one is drawn; the other
  // way round, the fill would take the new text away.
  g_.setViewPort(1, maxY_ - 14, maxX_ - 1, maxY_ - 2, true);
  g_.setFillStyle(FillStyle::Empty, kLineColour);
  g_.bar(0, 0, maxX_ - 2, 12);
  g_.outTextXY(4, 2, text);
  // The bar with its outline is the text's: where the texts are written as characters, the
  // bar is the text alone.
  g_.nameTextBox(0, -1, maxX_ - 2, 13, text);
}

void HistogramPainter::selectHeading() { g_.setViewPort(25, 17, maxX_ - 25, 37, true); }

// Coordinates run from 0 to w_ and from 0 to h_area_. Clipping is off, so labels and ticks may
// reach past the edge.
void HistogramPainter::selectChartArea() { g_.setViewPort(6, 40, maxX_ - 6, maxY_ - 18, false); }

void HistogramPainter::drawChartScreen() {
  g_.clearDevice();
  g_.setTextStyle(GraphicsFont::Default, 1);
  g_.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Top);
  g_.setViewPort(0, 0, maxX_, maxY_, true);
  g_.setColor(kTitleColour);
  g_.outTextXY(maxX_ / 2, 2, "Manager:  " + data_.managerName);
  g_.setViewPort(0, 11, maxX_, maxY_ - 17, true);
  g_.setLineStyle(LineStyle::Solid, kNormalWidth);
  g_.setColor(kLineColour);
  g_.rectangle(0, 0, maxX_, maxY_ - 28);
}

void HistogramPainter::drawMenu() {
  g_.setViewPort(0, 11, maxX_, maxY_ - 17, true);
  g_.setFillStyle(FillStyle::Empty, kLineColour);
  // Stops one pixel inside the frame, so the frame stays while the last chart and its texts go.
  g_.bar(1, 1, maxX_ - 1, maxY_ - 29);

  selectHeading();
  g_.setColor(kLineColour);
  g_.setTextStyle(GraphicsFont::Triplex, 2);
  g_.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
  g_.outTextXY(0, 0, "BLAX Inc.        Store " + std::to_string(data_.store));

  g_.setViewPort(200, 80, maxX_ - 80, maxY_ - 36, true);
  g_.setColor(kTitleColour);
  g_.setTextStyle(GraphicsFont::Triplex, 2);
  const int x = t_ + 2;
  int y = t_;
  for (int i = 1; i <= kChartCount; ++i) {
    g_.outTextXY(
        x, y,
        std::to_string(i) + "    " + std::string(kChartKinds[static_cast<std::size_t>(i)].name));
    y += g_.textHeight("A") + 12;
  }
  g_.outTextXY(x - 16, y, "END   to Return ...");

  writeStatusBar(kMenuStatusText);
}

void HistogramPainter::drawChart(int option) {
  const ChartKind& kind = kChartKinds[static_cast<std::size_t>(option)];
  g_.setViewPort(200, 80, maxX_ - 80, maxY_ - 36, true);
  // Takes the menu's lines away; this is the viewport drawMenu() wrote them in.
  g_.clearViewPort();
  g_.setTextStyle(GraphicsFont::Triplex, 2);
  g_.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
  selectHeading();
  const int wh = maxX_ - 50;
  g_.setFillStyle(FillStyle::Empty, kLineColour);
  g_.bar(wh - 272, 0, wh, 20);
  g_.setColor(kind.colour);
  // Text is left-justified here, so the width is subtracted to end the name 64 pixels short of the
  // heading's right edge.
  g_.outTextXY(wh - g_.textWidth(kind.name) - 64, 0, kind.name);
  g_.setColor(kLineColour);

  writeStatusBar(kChartStatusText);

  // Has to follow writeStatusBar(), which leaves its own viewport selected.
  selectChartArea();
  g_.setColor(kLineColour);
  g_.setTextStyle(GraphicsFont::Triplex, 2);
  g_.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
  const int letterWidth = g_.textWidth("A"), letterHeight = g_.textHeight("A");
  // Market share is a percentage, so the dollar sign's place is blanked instead.
  if (option != 5) {
    g_.outTextXY(6 * letterWidth, letterHeight / 2, "$");
  } else {
    g_.setFillStyle(FillStyle::Empty, kLineColour);
    g_.bar(6 * letterWidth, letterHeight / 2, 7 * letterWidth, letterHeight / 2 + 20);
  }

  drawAxes();
  drawScale(option);
  drawBars(option);
}

void HistogramPainter::drawAxes() {
  const int x0 = axisX();
  g_.setColor(kLineColour);
  g_.setLineStyle(LineStyle::Solid, kNormalWidth);
  g_.line(x0, 0, x0, h_area_ - t_);
  g_.line(x0, a_, w_ - 6 * t_, a_);
  g_.setTextStyle(GraphicsFont::Default, 1);
  g_.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Top);
  int u = 0;
  // Seven ticks bound six columns, at offsets 0, 45, 90 and so on to 270. bars() rounds the same
  // way, so its edges fall on them.
  for (int i = 0; i < 7; ++i) {
    g_.line(x0 + u, a_ - 4, x0 + u, a_ + 6);
    u = roundHalfAway(u + h_);
  }
  u = roundHalfAway(u + h_);
  // Character 27 is a left arrow in code page 437.
  g_.outTextXY(u + 24 + 11 * t_, a_ + 3, std::string(1, static_cast<char>(27)) + " Period");
}

void HistogramPainter::drawScale(int option) {
  const int x0 = axisX();
  g_.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
  // Profit can be negative, so its zero line lies halfway up, with losses labelled below it and
  // gains above. The other charts start from zero at the period axis.
  if (option == 1) {
    int y = a_;
    for (int i = 8; i >= 1; --i) {
      // The lowest step is the period axis itself and gets no tick.
      if (y != a_) g_.line(x0 - 6, y, x0 + 4, y);
      // append, not "-" + ...: g++ 12 -O3 reports a false -Wrestrict there (GCC bug 105329).
      if (i % 2 == 1) g_.outTextXY(x0 - 34, y, std::string("-").append(std::to_string(100 * i)));
      y = roundHalfAway(y - v_);
    }
    g_.line(x0 - 120, y0_, w_ - 6 * t_, y0_);
    y = y0_;
    for (int i = 0; i <= 7; ++i) {
      g_.line(x0 - 6, y, x0 + 4, y);
      if (i % 2 == 1) g_.outTextXY(x0 - 30, y, std::to_string(100 * i));
      y = roundHalfAway(y - v_);
    }
    return;
  }
  int y = a_;
  // Ticks stop at step 10 but the axis goes on to about step 16, so sales above 100K still get a
  // taller bar, up to roughly 164K.
  for (int i = 0; i <= 10; ++i) {
    g_.line(x0 - 6, y, x0 + 6, y);
    std::string label;
    if ((option == 2 || option == 3) && i % 2 == 1) label = std::to_string(10 * i) + "K";
    if (option == 4 && i % 2 == 0 && i > 0) label = std::to_string(i) + "K";
    if (option == 5 && i % 2 == 0 && i > 0) label = std::to_string(10 * i) + "%";
    if (!label.empty()) g_.outTextXY(x0 - 30, y, label);
    y = roundHalfAway(y - v_);
  }
}

// Works out the boxes without drawing. A loss of 250 is -2.5 steps: from the zero line at 209 its
// end falls at 271.03, so top is 271 and bottom 210. For a loss, top is therefore the lower edge
// on the screen.
std::vector<BarBox> HistogramPainter::bars(int option) const {
  const double units = kChartKinds[static_cast<std::size_t>(option)].unitsPerStep;
  std::vector<BarBox> result;
  int x = axisX();
  for (int p = data_.firstPeriod; p <= data_.periodCount; ++p) {
    const double q = data_.value(option, p) / units;
    // The foot stands one pixel off the base line, so a bar with some height does not paint over
    // that line.
    int base = a_, bottom = a_ - 1;
    if (option == 1) {
      base = y0_;
      bottom = q >= 0 ? y0_ - 1 : y0_ + 1;
    }
    // A value beyond the scale is cut where the plot ends: at the top of the vertical axis,
    // or at the period axis for a loss below the scale. Clamping before rounding also keeps
    // a huge value from overflowing the conversion to pixels.
    const double end = base - q * v_;
    // A profit of 1000 would end at 209 - 248.125, above the plot, and is cut with 1. A loss of
    // 900 would end near 432, below 409, and is cut with -1.
    const int cut = end < 0 ? 1 : end > a_ ? -1 : 0;
    const int top = roundHalfAway(std::clamp(end, 0.0, static_cast<double>(a_)));
    const int right = roundHalfAway(x + h_);
    result.push_back(BarBox{p, x, top, right, bottom, cut});
    // Neighbouring bars share an edge column.
    x = right;
  }
  return result;
}

// Relies on the chart area's viewport and on the solid thin line set by drawAxes().
void HistogramPainter::drawBars(int option) {
  const int colour = kChartKinds[static_cast<std::size_t>(option)].colour;
  g_.setTextStyle(GraphicsFont::Default, 1);
  for (const BarBox& b : bars(option)) {
    g_.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    g_.setColor(kLineColour);
    g_.outTextXY(b.left + 24, a_ + 7, std::to_string(b.period));
    g_.setFillStyle(FillStyle::Solid, colour);
    if (b.cut == 0) {
      // Top and bottom may be in either order: bar() sorts them and rectangle() does not care.
      g_.bar(b.left, b.top, b.right, b.bottom);
      g_.rectangle(b.left, b.top, b.right, b.bottom);
      continue;
    }
    // Cut at the edge: the bar stops an arrow head short of it, and the head, in the bar's
    // colour, points on beyond the scale with its tip on the edge. A value below a scale that
    // starts at zero has no bar to draw: the head alone stands on the period axis.
    const int direction = b.cut;  // +1 up, -1 down
    const int headBase = b.top + direction * kCutArrowHeight;
    // Multiplying by the direction lets one test serve both ways: a bar is drawn only if its foot
    // lies behind the head's base.
    if ((b.bottom - headBase) * direction > 0) {
      g_.bar(b.left, headBase, b.right, b.bottom);
      g_.rectangle(b.left, headBase, b.right, b.bottom);
    }
    drawArrowHead(b.left, b.right, headBase, b.top, colour);
  }
}

void HistogramPainter::drawArrowHead(int left, int right, int base, int tip, int colour) {
  const int centre = (left + right) / 2;
  const int rows = std::abs(base - tip);
  const int step = base > tip ? -1 : 1;
  g_.setColor(colour);
  for (int i = 1; i < rows; ++i) {
    const int y = base + step * i;
    // The row narrows towards the tip, less one pixel to stay within the outline. With a width of
    // 44 and 10 rows, row 5 reaches 11 - 1 = 10 pixels to each side.
    const int half = roundHalfAway((right - left) / 2.0 * (rows - i) / rows) - 1;
    if (half >= 0) g_.line(centre - half, y, centre + half, y);
  }
  // The outline goes on last, over the fill, and leaves the line colour set for what follows.
  g_.setColor(kLineColour);
  g_.line(left, base, right, base);
  g_.line(left, base, centre, tip);
  g_.line(right, base, centre, tip);
}

void showHistograms(Kit& kit, Pc& pc, const SessionView& session, const MarketState& market,
                    int textMode, const std::function<void()>& help) {
  // Returns before any mode switch, so the text screen is left as it was.
  if (!pc.vga.graphicsAvailable()) return;
  Graphics g(pc.vga);
  // Declared after g, so it is destroyed first and can still use g to leave graphics.
  GraphicsSession graphics(g, textMode);
  pc.random.randomize();
  // Has to follow the switch into graphics, which resets both colours.
  g.setColor(kLineColour);
  g.setBkColor(kBackgroundColour);

  const HistogramData data = prepareHistogramData(session, market);
  HistogramPainter painter(g, data);
  if (data.shown == 0) {
    painter.writeStatusBar(kNoHistoryText);
    waitFor(kit, kScanEnd);
    return;
  }
  painter.drawChartScreen();
  for (;;) {
    painter.drawMenu();
    std::uint8_t key = 0;
    for (;;) {
      const KeyStroke stroke = kit.readKey();
      // With no help function given, the help key is treated like any other key.
      if (help && isHelpKey(stroke)) {
        // The page is text: the charts are left for it and drawn again after it.
        g.closeGraph(textMode);
        help();
        // Colours and screen are gone after the switch and must be set up again. The painter can
        // be kept, as its measures depend only on the fixed screen size and font.
        g.initGraph();
        g.setColor(kLineColour);
        g.setBkColor(kBackgroundColour);
        painter.drawChartScreen();
        painter.drawMenu();
        continue;
      }
      key = stroke.scan;
      if (key == kScanEnd || (key >= kScanDigit1 && key <= kScanDigit5)) break;
    }
    if (key == kScanEnd) return;
    painter.drawChart(key - kScanDigit1 + 1);
    // Help is not offered while a chart is shown: Enter alone leads back to the menu.
    waitFor(kit, kScanEnter);
  }
}

}  // namespace blax
