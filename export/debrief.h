#pragma once
// The debrief of a market: the whole game at a glance for a class, once it is over (or as
// far as it has been played). A title page with the ranking, one page per measure with a
// line chart of every store over every period and the figures beside it, and a table of
// each store's decisions per period; as a PDF, and the same as plain text for a terminal or
// a screen reader.

#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/one_based.h"
#include "records/records.h"

namespace blax {

// One computation of the market: the stores' results, and the decisions they were
// computed from.
struct DebriefPeriod {
  int period = 0;  // 0: the new market's opening computation, before any decision
  OneBased<StoreDetailRecord, 4> results{};
  OneBased<DecisionRecord, 4> decisions{};
  // The decisions are those the period was computed with: not so for the opening
  // computation, nor for the state a market was first journaled in when it was continued.
  bool decisionsKnown = true;
};

struct Debrief {
  char areaLetter = 'A';
  int storeCount = 2;
  int gameLength = 0;
  bool finished = false;
  std::string startDate, startTime;  // YYMMDD, hhmm as the activity summaries keep them
  // "2027-01-04 14:20": the start as every export shows it.
  std::string started() const;
  OneBased<std::string, 4> managers{};
  std::vector<DebriefPeriod> periods;  // in order; the opening one first when it is known
};

enum class Measure { kSales, kGrossMargin, kNetProfit, kNetWorth, kMarketShare };
inline constexpr std::array<Measure, 5> kMeasures = {Measure::kSales, Measure::kGrossMargin,
                                                     Measure::kNetProfit, Measure::kNetWorth,
                                                     Measure::kMarketShare};

struct AreaExport;
// A market's line of play out of the journal.
Debrief debriefOf(const AreaExport& area);

// "SALES", "GROSS MARGIN", "NET PROFIT", "NET WORTH", "MARKET SHARE".
std::string_view measureName(Measure m);
// Dollars for four of them; the market share in percent of the market's sales.
double measureValue(const StoreDetailRecord& r, Measure m);
// As the debrief writes it: whole dollars with thousands marked ("18,853", "-1,204"), the
// market share with one decimal ("50.8").
std::string formatMeasure(double value, Measure m);

// The stores by final net worth, highest first (a tie goes to the lower store number).
std::vector<int> debriefRanking(const Debrief& d);

// A store's colour in the charts, as red, green, blue of 0..255: four that stay apart for
// colour-blind eyes and in grey.
struct DebriefColour {
  int red, green, blue;
};
DebriefColour storeColour(int store);

// The manager's name without the padding, or "Store n" for a blank one; printable ASCII
// only (any other byte shows as '?').
std::string storeName(const Debrief& d, int store);

// The last period computed; 0 before any.
int playedPeriods(const Debrief& d);
// A decision as the tables write it: `decimals` places, no thousands marked ("41.5", "900").
std::string formatDecision(double value, int decimals);
// The text without the blanks at either end.
std::string trimBlanks(std::string text);

// The class report is of one market: true for exactly one area, else false with `error`
// naming the areas and the options that choose one.
bool oneMarketOnly(const std::vector<AreaExport>& areas, std::string& error);

// --- The plain-text report: lines of at most 80 characters, ASCII only. ---
void writeDebriefText(std::ostream& out, const Debrief& d);
// The text report of the one market in `areas` into `file`, or onto `standardOutput` for
// "-"; false, with `error` saying why, when there is not one market or it cannot be written.
bool writeDebriefTextFile(const std::string& file, const std::vector<AreaExport>& areas,
                          std::ostream& standardOutput, std::string& error);

// --- The PDF: A4 landscape. ---
// Where a chart puts its points, in PDF points from the page's top left, for a test to find
// the lines on a rendered page.
struct ChartFrame {
  double left, top, width, height;  // the plot area
  double minValue, maxValue;        // the value scale, bottom and top of the plot area
  int firstPeriod, lastPeriod;      // the period scale, left and right edges
  double x(int period) const;
  double y(double value) const;
};
ChartFrame chartFrame(const Debrief& d, Measure m);
inline constexpr double kPageWidth = 842;  // A4 landscape, in points
inline constexpr double kPageHeight = 595;

// Writes the PDF; false, with `error` saying why, when the file cannot be written.
bool writeDebriefPdf(const std::filesystem::path& path, const Debrief& d, std::string& error);

}  // namespace blax
