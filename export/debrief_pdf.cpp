// The debrief as a PDF, drawn with cairo: the title page with the ranking, a page per
// measure with its line chart and its figures, and a page per store with its decisions.

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "export/debrief.h"

namespace blax {

namespace {

// Lengths are in PDF points, and y grows downwards from the page's top.
constexpr double kMargin = 40;
constexpr const char* kFont = "DejaVu Sans";
// The figures beside a chart: from here to the page's right margin.
constexpr double kFiguresLeft = 590;
// The tallest a table row gets; the tables shrink it when the periods would not fit on the page.
constexpr double kRowHeight = 15;

// Lets a unique_ptr give up the surface through cairo's own call, on every way out of
// writeDebriefPdf.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Thin drawing calls over a cairo context that it borrows and does not release. Font and colour
// are the context's state and stay set until changed, so a caller sets both before drawing, and
// measures a text in the font it will be drawn in.
class Painter {
 public:
  explicit Painter(cairo_t* cr) : cr_(cr) {}

  void font(double size, bool bold = false) {
    cairo_select_font_face(cr_, kFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
  }
  // The document's structure for a screen reader: a heading, a paragraph, a table's row and
  // cells, a link. Each begin has its end on the same page.
  void begin(const char* tag, const std::string& attributes = "") {
    cairo_tag_begin(cr_, tag, attributes.c_str());
  }
  void end(const char* tag) { cairo_tag_end(cr_, tag); }
  // A text line as one element of the structure.
  void tagged(const char* tag, double x, double y, const std::string& s) {
    begin(tag);
    text(x, y, s);
    end(tag);
  }
  void taggedRight(const char* tag, double x, double y, const std::string& s) {
    begin(tag);
    textRight(x, y, s);
    end(tag);
  }
  void colour(double r, double g, double b) { cairo_set_source_rgb(cr_, r, g, b); }
  void colour(const DebriefColour& c) { colour(c.red / 255.0, c.green / 255.0, c.blue / 255.0); }
  void black() { colour(0, 0, 0); }

  double textWidth(const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    // The advance, not the inked width, so that a text placed at x plus this width continues the
    // line with its blanks kept.
    return e.x_advance;
  }
  // At the baseline y: from x, ending at x, or centred on x.
  void text(double x, double y, const std::string& s) {
    cairo_move_to(cr_, x, y);
    cairo_show_text(cr_, s.c_str());
  }
  void textRight(double x, double y, const std::string& s) { text(x - textWidth(s), y, s); }
  void textCentre(double x, double y, const std::string& s) { text(x - textWidth(s) / 2, y, s); }

  void line(double x1, double y1, double x2, double y2, double width) {
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_stroke(cr_);
  }
  void box(double x, double y, double w, double h) {
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
  }
  // A store's mark at a point: a circle, square, triangle or diamond for stores 1 to 4.
  void mark(int store, double x, double y, double radius) {
    // Drawing text leaves a current point behind, and cairo_arc would join it to the circle with a
    // line; a new sub-path prevents that.
    cairo_new_sub_path(cr_);
    switch (store) {
      case 2:
        cairo_rectangle(cr_, x - radius, y - radius, 2 * radius, 2 * radius);
        break;
      case 3:
        // The factors keep the marks of similar weight: for radius r the circle covers about 3.1
        // r², the square 4, this triangle 2.6 and the diamond 3.4.
        cairo_move_to(cr_, x, y - 1.3 * radius);
        cairo_line_to(cr_, x + 1.2 * radius, y + 0.9 * radius);
        cairo_line_to(cr_, x - 1.2 * radius, y + 0.9 * radius);
        cairo_close_path(cr_);
        break;
      case 4:
        cairo_move_to(cr_, x, y - 1.3 * radius);
        cairo_line_to(cr_, x + 1.3 * radius, y);
        cairo_line_to(cr_, x, y + 1.3 * radius);
        cairo_line_to(cr_, x - 1.3 * radius, y);
        cairo_close_path(cr_);
        break;
      default:
        cairo_arc(cr_, x, y, radius, 0, 2 * M_PI);
        break;
    }
    cairo_fill(cr_);
  }
  void polyline(const std::vector<std::pair<double, double>>& points, double width) {
    if (points.empty()) return;
    cairo_set_line_width(cr_, width);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr_, points.front().first, points.front().second);
    // The first point is visited twice, which adds no length. With a single period the line has no
    // extent, and the store's mark alone shows the figure.
    for (const auto& p : points) cairo_line_to(cr_, p.first, p.second);
    cairo_stroke(cr_);
  }

 private:
  cairo_t* cr_;
};

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about five.
double niceStep(double span) {
  // Written as a negation so that NaN is caught along with zero and negative spans, none of which
  // has a usable logarithm.
  if (!(span > 0)) return 1;
  const double raw = span / 5;
  const double power = std::pow(10, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0}) {
    // The first candidate not below the raw step wins: a span of 1300 gives raw 260 and power 100,
    // 200 is too small, and the step is 500. Rounding up means a span is cut into at most five
    // steps.
    if (raw <= f * power) return f * power;
  }
  // Reached when raw lies between 5 and 10 times the power: a span of 4900 gives raw 980 and power
  // 100, so the step is 1000.
  return 10 * power;
}

// Worked out from the frame's rounded range, not from the data, so it can be coarser than the step
// chartFrame rounded with: a scale of 1000 to 7000, rounded to thousands, gets grid lines every
// 2000.
double valueStep(const ChartFrame& f) { return niceStep(f.maxValue - f.minValue); }

std::string periodLabel(int period) { return period == 0 ? "start" : std::to_string(period); }

void pageHeading(Painter& p, const Debrief& d, const std::string& heading,
                 const std::string& subheading) {
  // Leaves the small grey font set, so the page drawn below has to choose its own font and colour.
  p.black();
  p.font(18, true);
  p.tagged("H1", kMargin, kMargin + 10, heading);
  p.font(10);
  p.colour(0.3, 0.3, 0.3);
  p.tagged("P", kMargin, kMargin + 28, subheading);
  p.font(8);
  p.textRight(kPageWidth - kMargin, kMargin + 10,
              std::string("BLAX INC.  -  market area ") + d.areaLetter);
}

// Each store's line is narrower than the one before, so that where two stores' figures are
// the same the later line runs inside the earlier one and both stay in sight.
double lineWidth(int store) { return 4.25 - 0.75 * store; }
// The marks shrink in the same order, 4, 3.5, 3 and 2.5 points, so a later store's mark leaves the
// edge of an earlier one visible beneath it.
double markRadius(int store) { return 4.5 - 0.5 * store; }

// The stores with their colours and marks, in one row from (x, y).
void legend(Painter& p, const Debrief& d, double x, double y) {
  p.font(9);
  for (int s = 1; s <= d.storeCount; ++s) {
    p.colour(storeColour(s));
    // The sample sits 3.5 points above the baseline, about the middle of the letters, with the
    // same width and mark as in the chart.
    p.line(x, y - 3.5, x + 16, y - 3.5, lineWidth(s));
    p.mark(s, x + 8, y - 3.5, markRadius(s));
    p.black();
    const std::string label = "Store " + std::to_string(s) + "  " + storeName(d, s);
    p.text(x + 20, y, label);
    // Moves past the sample and the label, plus a gap of 18, so long manager names push the next
    // store along instead of being overprinted.
    x += 20 + p.textWidth(label) + 18;
  }
}

void titlePage(Painter& p, const Debrief& d) {
  const int played = playedPeriods(d);
  p.black();
  p.font(30, true);
  p.tagged("H1", kMargin, 110, "BLAX INC.");
  p.font(20);
  p.tagged("H2", kMargin, 142, std::string("Class report of market area ") + d.areaLetter);
  p.font(11);
  p.colour(0.25, 0.25, 0.25);
  p.tagged("P", kMargin, 170,
           std::to_string(d.storeCount) + " stores, started " + d.started() + ".  " +
               std::to_string(played) + " of " + std::to_string(d.gameLength) +
               " periods played; " +
               (d.finished ? "the game is over." : "the game is not finished."));

  p.black();
  p.font(13, true);
  p.tagged("H2", kMargin, 215,
           d.finished ? "Final ranking by net worth" : "Ranking by net worth so far");
  const std::vector<int> order = debriefRanking(d);
  // Without a computed period there is no last result to read below. The guide is skipped too,
  // because writeDebriefPdf then makes no page 2 or 7 for its links to reach.
  if (order.empty()) {
    p.font(11);
    p.tagged("P", kMargin, 240, "No period of this market has been computed.");
    return;
  }
  // Rank, store, manager, then the figures right-aligned at their columns' right edges.
  const double rankX = kMargin + 30, storeX = kMargin + 80, nameX = kMargin + 110;
  const double figureX[4] = {kMargin + 400, kMargin + 490, kMargin + 580, kMargin + 660};
  const char* figureHeading[4] = {"Net worth", "Net profit", "Sales", "Share %"};
  const Measure figure[4] = {Measure::kNetWorth, Measure::kNetProfit, Measure::kSales,
                             Measure::kMarketShare};
  double y = 245;
  p.font(10, true);
  p.begin("Table");
  p.begin("TR");
  p.taggedRight("TH", rankX, y, "Rank");
  p.taggedRight("TH", storeX, y, "Store");
  p.tagged("TH", nameX + 20, y, "Manager");
  for (int i = 0; i < 4; ++i) p.taggedRight("TH", figureX[i], y, figureHeading[i]);
  p.end("TR");
  p.line(kMargin, y + 5, figureX[3], y + 5, 0.5);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int s = order[i];
    const StoreDetailRecord& r = d.periods.back().results[s];
    y += 22;
    // Set anew for each row, because the first one, the leader's, is bold and the others are not.
    p.font(11, i == 0);
    p.black();
    p.begin("TR");
    p.taggedRight("TD", rankX, y, std::to_string(i + 1));
    p.taggedRight("TD", storeX, y, std::to_string(s));
    // The colour swatch ties the row to the store's line in the charts; black has to be restored
    // before the name is drawn.
    p.colour(storeColour(s));
    p.box(storeX + 8, y - 8, 14, 8);
    p.black();
    p.tagged("TD", nameX + 20, y, storeName(d, s));
    for (int k = 0; k < 4; ++k) {
      p.taggedRight("TD", figureX[k], y, formatMeasure(measureValue(r, figure[k]), figure[k]));
    }
    p.end("TR");
  }
  p.end("Table");
  y += 40;
  p.font(13, true);
  p.tagged("P", kMargin, y,
           std::string(d.finished ? "Winner: store " : "Leading: store ") +
               std::to_string(order.front()) + ", " + storeName(d, order.front()) + ".");
  p.font(10);
  p.colour(0.3, 0.3, 0.3);
  // The guide to the pages, each page named a link to it.
  p.begin("P");
  double x = kMargin;
  // Draws at x and moves x on, so that successive calls run together as one line. Both lambdas
  // hold x and y by reference, which is why resetting them below starts the second line.
  auto words = [&](const std::string& text) {
    p.text(x, y + 40, text);
    x += p.textWidth(text);
  };
  auto link = [&](const std::string& text, int page) {
    // The name has to match the destination that startPage sets on that page, such as 'page7'.
    p.begin(CAIRO_TAG_LINK, "dest='page" + std::to_string(page) + "'");
    p.colour(0.0, 0.3, 0.65);
    words(text);
    p.colour(0.3, 0.3, 0.3);
    p.end(CAIRO_TAG_LINK);
  };
  // These page numbers are fixed text. They hold while kMeasures has five entries, filling pages 2
  // to 6 with the stores following from 7; a change there has to be made here as well.
  link("Pages 2 to 6", 2);
  words(": sales, gross margin, net profit, net worth and market share of every store,");
  x = kMargin;
  y += 14;
  words("period by period, as a chart and as figures. ");
  link("From page 7", 7);
  words(": each store's decisions.");
  p.end("P");
}

void measurePage(Painter& p, const Debrief& d, Measure m) {
  const std::string unit = m == Measure::kMarketShare ? "% of the market's sales" : "dollars";
  pageHeading(p, d, std::string(measureName(m)),
              unit +
                  ", every store over every period (\"start\": the market's opening "
                  "computation)");
  // The grid, the lines and the marks take their positions from this one frame, so they agree with
  // each other and with what chartFrame tells a caller.
  const ChartFrame f = chartFrame(d, m);

  // Grid and scales.
  p.begin("Figure");
  p.font(8);
  const double step = valueStep(f);
  // The half step of slack keeps the top line: adding 0.1 three times gives slightly more than
  // 0.3, and a plain comparison with maxValue would drop it.
  for (double v = f.minValue; v <= f.maxValue + step / 2; v += step) {
    p.colour(0.85, 0.85, 0.85);
    p.line(f.left, f.y(v), f.left + f.width, f.y(v), 0.5);
    p.colour(0.2, 0.2, 0.2);
    p.textRight(f.left - 6, f.y(v) + 3, formatMeasure(v, m));
  }
  const int periods = f.lastPeriod - f.firstPeriod;
  // Beyond 20 periods only every second tick is labelled, counted from the first period, so the
  // numbers do not run together; the ticks themselves are all drawn.
  const int every = periods > 20 ? 2 : 1;
  for (int period = f.firstPeriod; period <= f.lastPeriod; ++period) {
    p.colour(0.2, 0.2, 0.2);
    p.line(f.x(period), f.top + f.height, f.x(period), f.top + f.height + 4, 0.5);
    if ((period - f.firstPeriod) % every == 0) {
      p.textCentre(f.x(period), f.top + f.height + 14, periodLabel(period));
    }
  }
  p.black();
  p.line(f.left, f.top, f.left, f.top + f.height, 0.8);
  p.line(f.left, f.top + f.height, f.left + f.width, f.top + f.height, 0.8);
  p.font(9);
  p.textCentre(f.left + f.width / 2, f.top + f.height + 30, "period");

  // A line and a mark per period for each store, store 1 first.
  for (int s = 1; s <= d.storeCount; ++s) {
    std::vector<std::pair<double, double>> points;
    for (const DebriefPeriod& period : d.periods) {
      points.emplace_back(f.x(period.period), f.y(measureValue(period.results[s], m)));
    }
    p.colour(storeColour(s));
    p.polyline(points, lineWidth(s));
    // Marks go on after the store's own line, at the same points, so the line does not cover them.
    for (const auto& point : points) p.mark(s, point.first, point.second, markRadius(s));
  }
  legend(p, d, f.left, f.top + f.height + 50);
  p.end("Figure");

  // The figures: one row per period, one column per store.
  const double columnWidth = (kPageWidth - kMargin - kFiguresLeft - 30) / d.storeCount;
  double y = f.top;
  p.font(8, true);
  p.black();
  p.begin("Table");
  p.begin("TR");
  p.taggedRight("TH", kFiguresLeft + 26, y, "Period");
  for (int s = 1; s <= d.storeCount; ++s) {
    p.colour(storeColour(s));
    // The last column ends at the page's right margin: with two stores a column is 91 points wide
    // and the right edges are at 711 and 802.
    p.taggedRight("TH", kFiguresLeft + 30 + columnWidth * s, y, "Store " + std::to_string(s));
  }
  p.end("TR");
  p.font(8);
  p.black();
  // From the chart's top to the bottom margin there are 455 points, shared by the rows and one
  // spare. Up to 29 periods keep the full 15 points; 40 periods get about 11.
  const double rowHeight = std::min(
      kRowHeight, (kPageHeight - kMargin - f.top) / static_cast<double>(d.periods.size() + 1));
  for (const DebriefPeriod& period : d.periods) {
    y += rowHeight;
    p.begin("TR");
    p.taggedRight("TD", kFiguresLeft + 26, y, periodLabel(period.period));
    for (int s = 1; s <= d.storeCount; ++s) {
      p.taggedRight("TD", kFiguresLeft + 30 + columnWidth * s, y,
                    formatMeasure(measureValue(period.results[s], m), m));
    }
    p.end("TR");
  }
  p.end("Table");
}

// Lays out one table in two passes: the first measures each group's columns to find the space left
// over, the second draws headings and rows with the same widths and gaps, so figures stand under
// their headings.
void decisionsPage(Painter& p, const Debrief& d, int s) {
  pageHeading(p, d, "DECISIONS OF STORE " + std::to_string(s) + "  -  " + storeName(d, s),
              "as committed for each period; they carry over until changed, so a staff change "
              "or a loan repeats every period");
  p.colour(storeColour(s));
  p.box(kMargin, kMargin + 36, kPageWidth - 2 * kMargin, 3);

  // Each group of columns: its heading, the line below it (the departments' numbers, or a
  // unit), how many columns, and the widest figure its fields allow.
  struct Group {
    const char* name;
    const char* below;  // nullptr: the departments 1..4
    int columns;
    const char* widest;
  };
  // The order and column counts have to match the cells pushed for each row below, 18 in all. A
  // group added here without its cell would make the row loop read past the end of the cells.
  static constexpr Group kGroups[] = {
      {"Margin (%)", nullptr, 4, "99.9"}, {"Goods ordered ($)", nullptr, 4, "999999"},
      {"Sale items", nullptr, 4, "9"},    {"Advertising", "($)", 1, "999999"},
      {"Promotions", "(%)", 1, "99.9"},   {"Staff", "dept 2", 1, "-99"},
      {"Staff", "depts 1,3,4", 1, "-99"}, {"Borrow", "($)", 1, "999999"},
      {"Repay", "($)", 1, "999999"}};
  // Each column as wide as its widest figure or its heading, whichever is wider; what the
  // page has left goes between the groups, so that a figure never runs up to the next.
  const double periodWidth = 36;
  constexpr double kColumnGap = 8;
  std::vector<double> widths;
  double used = periodWidth;
  for (const Group& g : kGroups) {
    // Widths depend on the font in force: headings are measured in bold here, and the figures in
    // the regular font a few lines down, just as each is drawn.
    p.font(8, true);
    // A group's name spans its columns; a single column's heading stands over it.
    const double heading = g.columns > 1
                               ? (p.textWidth(g.name) + kColumnGap) / g.columns
                               : std::max(p.textWidth(g.name), p.textWidth(g.below)) + kColumnGap;
    p.font(8);
    const double w = std::max(p.textWidth(g.widest) + kColumnGap, heading);
    widths.push_back(w);
    used += w * g.columns;
  }
  // One gap goes before each group. It is held at zero when the columns alone fill the page, since
  // a negative gap would make them overlap.
  const double groupGap =
      std::max(0.0, (kPageWidth - 2 * kMargin - used) / static_cast<double>(std::size(kGroups)));

  double top = kMargin + 70;
  p.font(8, true);
  p.black();
  p.begin("Table");
  p.begin("TR");
  p.taggedRight("TH", kMargin + periodWidth - 6, top + 12, "Period");
  double x = kMargin + periodWidth;
  for (std::size_t gi = 0; gi < std::size(kGroups); ++gi) {
    const Group& g = kGroups[gi];
    x += groupGap;
    const double w = g.columns * widths[gi];
    if (g.columns > 1) {
      p.textCentre(x + w / 2, top, g.name);
      for (int k = 1; k <= g.columns; ++k) {
        p.taggedRight("TH", x + k * widths[gi] - kColumnGap / 2, top + 12, std::to_string(k));
      }
    } else {
      // Both lines of the heading go into one cell, so the structure has a single header for the
      // column.
      p.begin("TH");
      p.textRight(x + w - kColumnGap / 2, top, g.name);
      p.textRight(x + w - kColumnGap / 2, top + 12, g.below);
      p.end("TH");
    }
    x += w;
  }
  p.end("TR");
  // x has reached the right edge of the last group, so the rule spans exactly the table.
  p.line(kMargin, top + 17, x, top + 17, 0.5);

  p.font(8);
  // At least 1, so that the division below has no zero. Periods whose decisions are unknown are
  // counted although they get no row, which can only make the rows a little tighter.
  const int rows = std::max<int>(1, static_cast<int>(d.periods.size()));
  // 421 points are left under the headings: up to 28 periods keep the full 15 points, and 40 get
  // about 10.5.
  const double rowHeight = std::min(kRowHeight, (kPageHeight - kMargin - top - 24) / rows);
  double y = top + 17;
  for (const DebriefPeriod& period : d.periods) {
    // Skipped before y moves, so no empty row is left.
    if (!period.decisionsKnown) continue;
    y += rowHeight;
    const DecisionRecord& r = period.decisions[s];
    std::vector<std::string> cells;
    // The cells are pushed in the order of kGroups. Percentages get one decimal, amounts of money
    // none, and counts are written as integers.
    for (int k = 1; k <= 4; ++k) cells.push_back(formatDecision(r.marginPercent[k].toDouble(), 1));
    for (int k = 1; k <= 4; ++k) cells.push_back(formatDecision(r.goodsOrdered[k].toDouble(), 0));
    for (int k = 1; k <= 4; ++k) cells.push_back(std::to_string(r.saleItems[k]));
    cells.push_back(formatDecision(r.advertising.toDouble(), 0));
    cells.push_back(formatDecision(r.promotionsPercent.toDouble(), 1));
    cells.push_back(std::to_string(r.staffChangeDept2));
    cells.push_back(std::to_string(r.staffChangeDepts134));
    cells.push_back(formatDecision(r.borrow.toDouble(), 0));
    cells.push_back(formatDecision(r.repayLoan.toDouble(), 0));
    p.black();
    p.begin("TR");
    p.taggedRight("TD", kMargin + periodWidth - 6, y, std::to_string(period.period));
    x = kMargin + periodWidth;
    std::size_t cell = 0;
    for (std::size_t gi = 0; gi < std::size(kGroups); ++gi) {
      x += groupGap;
      for (int k = 0; k < kGroups[gi].columns; ++k) {
        x += widths[gi];
        // The cell index runs on across the groups. The offset of half a column gap is the one the
        // headings use, so the right edges line up.
        p.taggedRight("TD", x - kColumnGap / 2, y, cells[cell++]);
      }
    }
    p.end("TR");
  }
  p.end("Table");
}

// "Page 2 of 9" at the foot of the page, in the middle: clear of the figures beside a chart.
void pageNumber(Painter& p, int page, int pages) {
  p.font(8);
  p.colour(0.3, 0.3, 0.3);
  // The baseline is at 577, below the bottom margin at 555 where the tables end.
  p.textCentre(kPageWidth / 2, kPageHeight - 18,
               "Page " + std::to_string(page) + " of " + std::to_string(pages));
}

}  // namespace

// Fixes the plot area at 440 by 375 points from (100, 100), then fits both scales to the data. The
// 80 points kept free under it hold the period labels, the axis title and the legend.
ChartFrame chartFrame(const Debrief& d, Measure m) {
  ChartFrame f{};
  f.left = kMargin + 60;
  f.top = kMargin + 60;
  f.width = kFiguresLeft - 50 - f.left;
  f.height = kPageHeight - f.top - kMargin - 80;
  double lo = 0, hi = 0;
  bool any = false;
  for (const DebriefPeriod& p : d.periods) {
    for (int s = 1; s <= d.storeCount; ++s) {
      const double v = measureValue(p.results[s], m);
      // The first figure replaces the initial zero, so the scale follows the data and need not
      // include zero.
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  }
  // When all figures are equal there is no span, and a tenth of the figure stands in, at least 1:
  // for 500 throughout that is 50, which gives a step of 10.
  const double step = niceStep(hi - lo > 0 ? hi - lo : std::max(1.0, std::abs(hi) / 10));
  // Rounded outwards to whole steps: figures from 1500 to 6400 with a step of 1000 give a scale of
  // 1000 to 7000.
  f.minValue = std::floor(lo / step) * step;
  f.maxValue = std::ceil(hi / step) * step;
  // Equal figures lying on a step round to the same value at both ends; one step is added on top,
  // so 500 throughout gives 500 to 510.
  if (f.maxValue <= f.minValue) f.maxValue = f.minValue + step;
  f.firstPeriod = d.periods.empty() ? 0 : d.periods.front().period;
  // At least one period wide, so a market with a single computation still has a scale, with its
  // point on the left edge.
  f.lastPeriod = d.periods.empty() ? 1 : std::max(d.periods.back().period, f.firstPeriod + 1);
  return f;
}

bool writeDebriefPdf(const std::filesystem::path& path, const Debrief& d, std::string& error) {
  // Written beside the file and moved over it at the end: a run that fails leaves no half a
  // report, and an earlier report stays until the new one is whole.
  std::filesystem::path part = path;
  part += ".part";
  {
    // The inner block releases the surface before the file is renamed. Cairo keeps a failure to
    // open or write the file in the surface's status, so the drawing calls go unchecked and the
    // status is read once at the end.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create(part.c_str(), kPageWidth, kPageHeight));
    const std::string title = std::string("BLAX class report of market area ") + d.areaLetter;
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "blaxexport");
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    Painter p(cr.get());
    // Has to be called after startPage, while `page` is still the page meant. It links by page
    // number, where the title page links by destination name.
    auto outline = [&](const std::string& name, int page) {
      const std::string link = "page=" + std::to_string(page);
      cairo_pdf_surface_add_outline(surface.get(), CAIRO_PDF_OUTLINE_ROOT, name.c_str(),
                                    link.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
    };
    // Needed before drawing starts, because each page's foot names the total: three stores give 1
    // + 5 + 3 = 9. It has to agree with the number of startPage calls below.
    const int pages = d.periods.empty() ? 1 : 1 + static_cast<int>(kMeasures.size()) + d.storeCount;
    int page = 0;
    // Each page a destination that the outline and the title page's links lead to.
    auto startPage = [&]() {
      // Ends the page before, so there is nothing to end on the first call; the last page is
      // written when the surface is finished.
      if (page > 0) cairo_show_page(cr.get());
      ++page;
      p.begin(CAIRO_TAG_DEST, "name='page" + std::to_string(page) + "'");
      p.end(CAIRO_TAG_DEST);
      pageNumber(p, page, pages);
    };
    p.begin("Document");
    startPage();
    titlePage(p, d);
    outline("Ranking", page);
    if (!d.periods.empty()) {
      for (Measure m : kMeasures) {
        startPage();
        measurePage(p, d, m);
        outline(std::string(measureName(m)), page);
      }
      for (int s = 1; s <= d.storeCount; ++s) {
        startPage();
        decisionsPage(p, d, s);
        outline("Decisions of store " + std::to_string(s), page);
      }
    }
    p.end("Document");
    // The context goes first, so that nothing can still draw when the surface is finished.
    // Finishing writes out the rest of the file, and the status is complete only after it.
    cr.reset();
    cairo_surface_finish(surface.get());
    const cairo_status_t status = cairo_surface_status(surface.get());
    if (status != CAIRO_STATUS_SUCCESS) {
      error = path.string() + ": cannot be written (" + cairo_status_to_string(status) + ")";
      std::error_code ignored;
      // A separate error code, as the partial file may not exist and the failure to report is the
      // one already in `error`.
      std::filesystem::remove(part, ignored);
      return false;
    }
  }
  std::error_code ec;
  // The partial file is in the same directory, so this is a rename within one folder, and it
  // replaces an earlier report of that name.
  std::filesystem::rename(part, path, ec);
  if (ec) {
    // The message is built before the removal, which reuses `ec` and would overwrite the reason.
    error = path.string() + ": cannot be written (" + ec.message() + ")";
    std::filesystem::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace blax
