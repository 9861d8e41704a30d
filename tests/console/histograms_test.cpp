#include "console/histograms.h"

#include <gtest/gtest.h>

#include "console/kit.h"
#include "platform/headless.h"
#include "records/market_state.h"
#include "tests/support/png_snapshot.h"

namespace blax {
namespace {

// History of store 2 in which slot k holds recognisable values: sales 1000 * k etc.
MarketState marketWithHistory() {
  MarketState market;
  for (std::size_t slot = 1; slot <= 6; ++slot) {
    auto& h = market.historyRecords[slot];
    const double k = static_cast<double>(slot);
    h.storeNetProfit[2] = Real6::fromDouble(100 * k);
    h.storeSales[2] = Real6::fromDouble(1000 * k);
    h.storeNetWorth[2] = Real6::fromDouble(2000 * k);
    h.storeGrossMargin[2] = Real6::fromDouble(300 * k);
    h.storeShareOfSales[2] = Real6::fromDouble(k);
    h.storeSales[1] = Real6::fromDouble(-1);  // another store's figures stay out
  }
  return market;
}

SessionView sessionAt(int period, int store = 2) {
  SessionView s;
  s.storeCount = 4;
  s.currentStore = store;
  s.currentPeriod = period;
  s.managerName[2] = "Ann Baker       ";
  return s;
}

TEST(HistogramData, BarLabelledPShowsSlotMMinusPPlusOne) {
  const MarketState market = marketWithHistory();
  struct Case {
    int m, first, shown;
  };
  for (const Case c : {Case{1, 1, 1}, Case{3, 1, 3}, Case{6, 1, 6}, Case{7, 2, 6}, Case{9, 4, 6}}) {
    const HistogramData d = prepareHistogramData(sessionAt(c.m), market);
    EXPECT_EQ(d.firstPeriod, c.first) << c.m;
    EXPECT_EQ(d.shown, c.shown) << c.m;
    EXPECT_EQ(d.store, 2);
    EXPECT_EQ(d.managerName, "Ann Baker       ");
    for (int p = d.firstPeriod; p <= c.m; ++p) {
      const double slot = c.m - p + 1;
      EXPECT_EQ(d.value(1, p), 100 * slot) << c.m << " p" << p;
      EXPECT_EQ(d.value(2, p), 1000 * slot);
      EXPECT_EQ(d.value(3, p), 2000 * slot);
      EXPECT_EQ(d.value(4, p), 300 * slot);
      EXPECT_EQ(d.value(5, p), slot);
    }
  }
  EXPECT_EQ(prepareHistogramData(sessionAt(0), market).shown, 0);
}

class ChartPainting : public ::testing::Test {
 protected:
  void paint(int period, int option) {
    data = prepareHistogramData(sessionAt(period), market);
    g.initGraph();
    g.setColor(1);
    g.setBkColor(15);
    HistogramPainter painter(g, data);
    painter.drawChartScreen();
    painter.drawMenu();
    painter.drawChart(option);
  }
  void setStore2(int slot, int option, double value) {
    auto& h = market.historyRecords[static_cast<std::size_t>(slot)];
    Real6 v = Real6::fromDouble(value);
    (option == 1 ? h.storeNetProfit : option == 2 ? h.storeSales : h.storeShareOfSales)[2] = v;
  }
  // Pixel at a position of the chart area (its origin is at (6, 40)).
  int chartPixel(int x, int y) const { return vga.pixel(6 + x, 40 + y); }
  int countIn(int x1, int y1, int x2, int y2, int colour) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += vga.pixel(x, y) == colour;
    return n;
  }

  MarketState market = marketWithHistory();
  HistogramData data;
  Vga vga;
  Graphics g{vga};
};

TEST_F(ChartPainting, GeometryOnTheVgaScreen) {
  paint(3, 2);
  HistogramPainter painter(g, data);
  EXPECT_EQ(painter.lineHeight(), 12);
  EXPECT_EQ(painter.axisX(), 144);
  EXPECT_EQ(painter.axisY(), 409);
  EXPECT_EQ(painter.zeroLine(), 209);
  EXPECT_DOUBLE_EQ(painter.verticalStep(), 24.8125);
  EXPECT_DOUBLE_EQ(painter.horizontalStep(), 44.5);
}

TEST_F(ChartPainting, SalesBarsOfThreePeriods) {
  setStore2(3, 2, 10000);  // period 1
  setStore2(2, 2, 25000);  // period 2
  setStore2(1, 2, 95000);  // period 3
  paint(3, 2);
  const auto bars = HistogramPainter(g, data).bars(2);
  ASSERT_EQ(bars.size(), 3u);
  const BarBox expected[] = {
      {1, 144, 384, 189, 408}, {2, 189, 347, 234, 408}, {3, 234, 173, 279, 408}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bars[i].period, expected[i].period);
    EXPECT_EQ(bars[i].left, expected[i].left) << i;
    EXPECT_EQ(bars[i].top, expected[i].top) << i;
    EXPECT_EQ(bars[i].right, expected[i].right) << i;
    EXPECT_EQ(bars[i].bottom, expected[i].bottom) << i;
  }
  // Filled in green, outlined in blue; nothing drawn where a fourth bar would be.
  EXPECT_EQ(chartPixel(166, 390), 2);
  EXPECT_EQ(chartPixel(166, 384), 1);
  EXPECT_EQ(chartPixel(166, 383), 0);
  EXPECT_EQ(chartPixel(256, 174), 2);
  EXPECT_EQ(chartPixel(256, 173), 1);
  EXPECT_EQ(chartPixel(300, 390), 0);
  testing::writePngSnapshot(vga, std::string(BLAX_BINARY_DIR) + "/histogram_sales.png");
}

TEST_F(ChartPainting, NinePeriodsShowPeriodsFourToNine) {
  paint(9, 3);
  const auto bars = HistogramPainter(g, data).bars(3);
  ASSERT_EQ(bars.size(), 6u);
  EXPECT_EQ(bars.front().period, 4);
  EXPECT_EQ(bars.back().period, 9);
  EXPECT_EQ(bars.back().right, 144 + 6 * 45);
  // Net worth 12000 (slot 6) for period 4 and 2000 (slot 1) for period 9.
  EXPECT_EQ(bars.front().top, 409 - 30);
  EXPECT_EQ(bars.back().top, 404);
  EXPECT_EQ(chartPixel(166, 395), 4);
}

TEST_F(ChartPainting, ProfitBarsHangFromTheZeroLine) {
  setStore2(3, 1, -250);  // a loss in period 1
  setStore2(2, 1, 0);     // break-even in period 2
  setStore2(1, 1, 350);   // a profit in period 3
  paint(3, 1);
  const auto bars = HistogramPainter(g, data).bars(1);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].top, 271);
  EXPECT_EQ(bars[0].bottom, 210);
  EXPECT_EQ(bars[1].top, 209);
  EXPECT_EQ(bars[1].bottom, 208);
  EXPECT_EQ(bars[2].top, 122);
  EXPECT_EQ(bars[2].bottom, 208);
  EXPECT_EQ(chartPixel(166, 240), 3);  // loss below the zero line
  EXPECT_EQ(chartPixel(166, 200), 0);  // nothing above it
  EXPECT_EQ(chartPixel(211, 208), 1);  // break-even: a flat outline on the line
  EXPECT_EQ(chartPixel(211, 207), 0);
  EXPECT_EQ(chartPixel(211, 210), 0);
  EXPECT_EQ(chartPixel(256, 150), 3);
  // The zero line runs from 12t - 120 to the axis end.
  EXPECT_EQ(chartPixel(24, 209), 1);
  EXPECT_EQ(chartPixel(23, 209), 0);
  EXPECT_EQ(chartPixel(555, 209), 1);
  EXPECT_EQ(chartPixel(556, 209), 0);
  testing::writePngSnapshot(vga, std::string(BLAX_BINARY_DIR) + "/histogram_profit.png");
}

TEST_F(ChartPainting, BarEndsRoundToTheNearestPixelAboveAndBelowTheZeroLine) {
  // Exact ends with a fraction above one half, where cutting it off would be a pixel short.
  struct Case {
    double profit;
    int end;      // the row of the bar's far end, its outline
    int outside;  // the next row beyond it, left blank
  };
  const Case cases[] = {
      {150, 172, 171},   // 209 - 1.5 x 24.8125 = 171.78
      {-350, 296, 297},  // a loss: 209 + 3.5 x 24.8125 = 295.84
  };
  for (const Case& c : cases) {
    setStore2(1, 1, c.profit);
    paint(1, 1);
    const auto bars = HistogramPainter(g, data).bars(1);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].top, c.end) << c.profit;
    EXPECT_EQ(chartPixel(166, c.end), 1) << c.profit;
    EXPECT_EQ(chartPixel(166, c.outside), 0) << c.profit;
  }
}

// A bar beyond the scale ends at the plot's edge: the screen above the chart area (title,
// frame, heading) and everything below the period axis (period numbers, "Period" and the
// status bar) stay exactly as an ordinary bar leaves them.
TEST_F(ChartPainting, ValuesBeyondTheScaleAreCutAtThePlotsEdge) {
  struct Case {
    int option;
    double ordinary, beyond;
    int top;     // chart-area row where the cut bar ends
    int filled;  // a row inside the bar, or -1 for a bar flattened to its outline
  };
  const Case cases[] = {
      {2, 10000, 200000, 0, 1},    // sales far above 100K
      {2, 10000, 1e30, 0, 1},      // absurd values do not break the drawing
      {1, 350, 2500, 0, 1},        // a profit above the scale
      {1, -250, -2500, 409, 408},  // a loss below it ends on the period axis
      {1, -250, -1e30, 409, 408},
      {2, 10000, -5000, 409, -1},  // below zero on a chart that starts at zero
  };
  for (const Case& c : cases) {
    setStore2(1, c.option, c.ordinary);
    paint(1, c.option);
    const std::vector<std::uint8_t> ordinary = vga.frame();
    setStore2(1, c.option, c.beyond);
    paint(1, c.option);
    const auto bars = HistogramPainter(g, data).bars(c.option);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].top, c.top) << c.beyond;
    const int colour = kChartKinds[static_cast<std::size_t>(c.option)].colour;
    EXPECT_EQ(chartPixel(166, c.top), 1) << c.beyond;  // the outline at the cut
    if (c.filled >= 0) {
      EXPECT_EQ(chartPixel(166, c.filled), colour) << c.beyond;
    }
    // Absolute rows 0..39 lie above the chart area, rows 40 + 410 on below the period axis.
    const auto rowsDiffer = [&](int y1, int y2) {
      int n = 0;
      for (int y = y1; y <= y2; ++y)
        for (int x = 0; x < Vga::kWidth; ++x)
          n += vga.pixel(x, y) != ordinary[static_cast<std::size_t>(y) * Vga::kWidth + x];
      return n;
    };
    EXPECT_EQ(rowsDiffer(0, 39), 0) << c.beyond;
    EXPECT_EQ(rowsDiffer(40 + 410, Vga::kHeight - 1), 0) << c.beyond;
    EXPECT_GT(countIn(5, 466, 400, 476, 1), 100);  // "Press the ENTER key to Continue ..."
  }
}

// Read on the frame buffer: a cut bar ends in an arrow head in its colour, pointed at the
// edge, where a bar inside the scale ends flat; a value below a chart that starts at zero
// shows the head alone, unlike zero.
TEST_F(ChartPainting, ACutBarEndsInAnArrowHeadAtTheEdge) {
  struct Case {
    int option;
    double value;
    int tip;        // the row of the bar's far end
    int direction;  // towards the tip: -1 up, +1 down
    bool cut;
    bool body;  // a bar behind the head
  };
  const Case cases[] = {
      {1, 2500, 0, -1, true, true},      // a profit above the scale
      {1, -15097, 409, 1, true, true},   // a loss below it
      {1, -790, 405, 1, false, true},    // a loss inside it, near the edge
      {1, 690, 38, -1, false, true},     // a profit inside it, near the top
      {3, -14057, 409, 1, true, false},  // a negative net worth on the 0..100K chart
      {2, 200000, 0, -1, true, true},    // sales above it
      {2, 50000, 285, -1, false, true},  // sales inside it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + ": " + std::to_string(c.value));
    market.historyRecords[1].storeNetWorth[2] = Real6::fromDouble(c.value);
    setStore2(1, c.option == 3 ? 1 : c.option, c.option == 3 ? 100 : c.value);
    paint(1, c.option);
    const auto bars = HistogramPainter(g, data).bars(c.option);
    ASSERT_EQ(bars.size(), 1u);
    const BarBox& b = bars[0];
    EXPECT_EQ(b.top, c.tip);
    EXPECT_EQ(b.cut != 0, c.cut);
    const int colour = kChartKinds[static_cast<std::size_t>(c.option)].colour;
    const int centre = (b.left + b.right) / 2;
    const int back = c.direction == 1 ? -1 : 1;  // from the tip towards the base
    // At the far end: the outline in the centre; at the corners the bar's colour for a flat
    // end, the background for a pointed one.
    EXPECT_EQ(chartPixel(centre, c.tip), 1);
    EXPECT_EQ(chartPixel(b.left + 3, c.tip + 2 * back), c.cut ? 0 : colour);
    EXPECT_EQ(chartPixel(b.right - 3, c.tip + 2 * back), c.cut ? 0 : colour);
    if (!c.cut) continue;
    // Half-way up the head its middle is the bar's colour and its sides background.
    const int middle = c.tip + kCutArrowHeight / 2 * back;
    EXPECT_EQ(chartPixel(centre, middle), colour);
    EXPECT_EQ(chartPixel(b.left + 2, middle), 0);
    // Its base is a full-width outline; behind it the bar, or nothing.
    const int base = c.tip + kCutArrowHeight * back;
    EXPECT_EQ(chartPixel(b.left + 1, base), 1);
    EXPECT_EQ(chartPixel(b.right - 1, base), 1);
    EXPECT_EQ(chartPixel(centre, base + 3 * back), c.body ? colour : 0);
  }
  // A zero net worth shows no head: only the flat outline on the axis.
  market.historyRecords[1].storeNetWorth[2] = Real6();
  paint(1, 3);
  EXPECT_EQ(chartPixel(166, 409 - kCutArrowHeight / 2), 0);
}

TEST_F(ChartPainting, AxesFrameAndStatusBar) {
  paint(3, 4);
  EXPECT_EQ(vga.palette()[0], Vga::kStandardPalette[15]);
  // Vertical axis from 0 to A, horizontal axis from 12t to W - 6t.
  EXPECT_EQ(chartPixel(144, 0), 1);
  EXPECT_EQ(chartPixel(144, 300), 1);
  EXPECT_EQ(chartPixel(400, 409), 1);
  EXPECT_EQ(chartPixel(555, 409), 1);
  EXPECT_EQ(chartPixel(560, 409), 0);
  // Period ticks 45 apart reach from A - 4 to A + 6.
  for (int u : {0, 45, 90, 135, 180, 225, 270}) {
    EXPECT_EQ(chartPixel(144 + u, 405), 1) << u;
    EXPECT_EQ(chartPixel(144 + u, 415), 1) << u;
  }
  // Scale ticks every 25 pixels up from A.
  for (int y = 409; y >= 159; y -= 25) EXPECT_EQ(chartPixel(139, y), 1) << y;
  // Main frame and status bar outlines.
  EXPECT_EQ(vga.pixel(320, 11), 1);
  EXPECT_EQ(vga.pixel(0, 300), 1);
  EXPECT_EQ(vga.pixel(639, 300), 1);
  EXPECT_EQ(vga.pixel(320, 462), 1);
  EXPECT_EQ(vga.pixel(320, 464), 1);
  EXPECT_EQ(vga.pixel(320, 478), 1);
  EXPECT_GT(countIn(5, 466, 400, 476, 1), 100);  // the status text
  EXPECT_GT(countIn(0, 2, 639, 9, 4), 50);       // "Manager:" title in red
  EXPECT_GT(countIn(300, 17, 614, 37, 5), 30);   // chart name in the chart's colour
}

TEST_F(ChartPainting, MenuAfterAChartClearsTheChart) {
  paint(3, 2);
  HistogramPainter(g, data).drawMenu();
  EXPECT_EQ(chartPixel(144, 300), 0);             // the axis is gone
  EXPECT_GT(countIn(200, 80, 559, 443, 4), 300);  // the options, in red
  EXPECT_EQ(countIn(300, 17, 614, 37, 2), 0);     // no chart name left in the heading
  EXPECT_GT(countIn(25, 17, 300, 37, 1), 100);    // "BLAX Inc.  Store 2"
  testing::writePngSnapshot(vga, std::string(BLAX_BINARY_DIR) + "/histogram_menu.png");
}

TEST_F(ChartPainting, OnlyTheMarketShareChartLacksTheDollarSign) {
  for (int option = 1; option <= 5; ++option) {
    paint(2, option);
    g.setTextStyle(GraphicsFont::Triplex, 2);
    const int w = g.textWidth("A"), h = g.textHeight("A");
    const int ink = countIn(6 + 6 * w, 40 + h / 2, 6 + 7 * w, 40 + h / 2 + 20, 1);
    if (option == 5)
      EXPECT_EQ(ink, 0);
    else
      EXPECT_GT(ink, 10) << option;
    testing::writePngSnapshot(
        vga, std::string(BLAX_BINARY_DIR) + "/histogram_" + std::to_string(option) + ".png");
  }
}

class HistogramKeys : public ::testing::Test {
 protected:
  void run(std::string_view script, int period) {
    hp.addKeys(script);
    hp.vga().setMode(Vga::kColourText);
    showHistograms(kit, hp.pc(), sessionAt(period), market, Vga::kColourText);
  }
  HeadlessPc hp;
  Kit kit{hp.pc()};
  MarketState market = marketWithHistory();
};

TEST_F(HistogramKeys, MenuTakesOnlyDigitsAndEndAndChartsOnlyEnter) {
  // Under a chart End and digits are ignored; in the menu letters, 6, 0 and Esc are.
  run("x 6 0 Esc Enter 1 End 2 a Enter 5 Esc Enter End", 3);
  EXPECT_EQ(hp.scriptRemaining(), 0u);
  EXPECT_EQ(hp.vga().mode(), Vga::kColourText);
  EXPECT_EQ(hp.random().randomizeCalls(), 1);
}

TEST_F(HistogramKeys, EndLeavesAtOnce) {
  run("End 1", 3);
  EXPECT_EQ(hp.scriptRemaining(), 1u);
  EXPECT_EQ(hp.vga().mode(), Vga::kColourText);
}

TEST_F(HistogramKeys, WithoutHistoryOnlyEndLeaves) {
  run("1 2 Enter Esc End 1", 0);
  EXPECT_EQ(hp.scriptRemaining(), 1u);
  EXPECT_EQ(hp.vga().mode(), Vga::kColourText);
}

TEST_F(HistogramKeys, AnAbnormalEndStillLeavesGraphics) {
  hp.addKeys("1");
  EXPECT_THROW(showHistograms(kit, hp.pc(), sessionAt(3), market, Vga::kMonoText), ScriptExhausted);
  EXPECT_EQ(hp.vga().mode(), Vga::kMonoText);
}

TEST_F(HistogramKeys, HelpAtTheMenuIsShownInTextModeAndTheMenuReadsOnAfterIt) {
  // ? at the menu, twice in a row, after a chart and again; under a chart it is no key.
  int helped = 0;
  hp.addKeys("? ? 2 ? Enter ? End");
  hp.vga().setMode(Vga::kColourText);
  showHistograms(kit, hp.pc(), sessionAt(3), market, Vga::kColourText, [&] {
    ++helped;
    EXPECT_EQ(hp.vga().mode(), Vga::kColourText) << helped;
  });
  EXPECT_EQ(helped, 3);
  EXPECT_EQ(hp.scriptRemaining(), 0u);
  EXPECT_EQ(hp.vga().mode(), Vga::kColourText);

  // Without a page to show, ? is no key there either.
  run("? End", 3);
  EXPECT_EQ(hp.scriptRemaining(), 0u);
}

TEST_F(HistogramKeys, DisplayWithoutGraphicsShowsNothing) {
  hp.vga().setGraphicsAvailable(false);
  run("End", 3);
  EXPECT_EQ(hp.scriptRemaining(), 1u);
  EXPECT_EQ(hp.random().randomizeCalls(), 0);
}

}  // namespace
}  // namespace blax
