#pragma once
// The H command: bar charts of one store's last six periods on the 640 x 480 graphics
// screen, chosen from a menu, left with End.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/graphics.h"

namespace blax {

class Kit;
struct Pc;
struct SessionView;
struct MarketState;

// The five charts of the selected store (session.currentStore, 1..4). The caller checks
// that the display can show graphics and that a store is selected, stops the clock
// before, and afterwards hides the cursor, restarts the clock and redraws its screen.
// The display is back in `textMode` on return, also when an exception passes. The help
// key at the menu calls `help` (when given) in `textMode`, and the charts come back after it.
void showHistograms(Kit& kit, Pc& pc, const SessionView& session, const MarketState& market,
                    int textMode, const std::function<void()>& help = {});

// --- The pieces of the chart screen, for the command above and for tests ---

inline constexpr int kChartCount = 5;

struct ChartKind {
  std::string_view name;
  int colour;
  double unitsPerStep;
};
// Indexed by option 1..5 (entry 0 unused).
extern const std::array<ChartKind, kChartCount + 1> kChartKinds;

// What one opening shows: the store, its manager, the periods and the five series.
struct HistogramData {
  int store = 1;
  std::string managerName;
  int periodCount = 0;  // m, the current period
  int shown = 0;        // n = min(m, 6)
  int firstPeriod = 1;  // the bar labelled p shows history slot m - p + 1
  int offset = 0;
  // values[option][k], k = 1..shown, element 1 the oldest shown.
  std::array<std::array<double, 7>, kChartCount + 1> values{};
  double value(int option, int period) const {
    return values[static_cast<std::size_t>(option)][static_cast<std::size_t>(period - offset)];
  }
};
HistogramData prepareHistogramData(const SessionView& session, const MarketState& market);

struct BarBox {
  int period;
  int left, top, right, bottom;  // chart-area coordinates; top is the far end from the base
  // A value beyond the scale: +1 cut at the plot's top edge, -1 at its bottom edge (the
  // period axis), 0 not cut. A cut bar ends in an arrow head whose tip is at `top`.
  int cut = 0;
};

// The height in pixels of the arrow head that ends a cut bar.
inline constexpr int kCutArrowHeight = 16;

// Draws the chart screen's parts with the graphics kit; positions follow from the screen
// size and the font metrics.
class HistogramPainter {
 public:
  HistogramPainter(Graphics& g, const HistogramData& data);

  void writeStatusBar(std::string_view text);
  void drawChartScreen();  // title and frame
  void drawMenu();         // clears the frame, heading, the five options, status bar
  void drawChart(int option);
  std::vector<BarBox> bars(int option) const;

  // Geometry of the chart area.
  int lineHeight() const { return t_; }
  int axisX() const { return 12 * t_; }
  int axisY() const { return a_; }
  int zeroLine() const { return y0_; }
  double verticalStep() const { return v_; }
  double horizontalStep() const { return h_; }

 private:
  void drawAxes();
  void drawScale(int option);
  void drawBars(int option);
  void drawArrowHead(int left, int right, int base, int tip, int colour);
  void selectHeading();
  void selectChartArea();

  Graphics& g_;
  const HistogramData& data_;
  int maxX_, maxY_;
  int w_, h_area_;  // chart area width and height
  int t_, a_, y0_;
  double v_, h_;
};

// Status bar texts.
inline constexpr std::string_view kNoHistoryText = "No history to show;  press END to Return ...";
inline constexpr std::string_view kMenuStatusText = "Select Option 1-5, or press END to Return ...";
inline constexpr std::string_view kChartStatusText = "Press the ENTER key to Continue ...";

}  // namespace blax
