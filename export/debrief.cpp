/*
 * Turns a market's stored results into the ranking, names, colours, number texts and chart
 * coordinates that a report draws. A figure passes through measureValue to become a plain number
 * and through formatMeasure to become text, and both must be given the same Measure. The ranking
 * and the played periods are read from the last entry of the debrief's period list, so that list
 * has to be in period order. Nothing is kept between calls.
 */
#include "export/debrief.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "export/journal_export.h"
#include "records/market_state.h"
#include "rules/ranking.h"

namespace blax {

std::string_view measureName(Measure m) {
  switch (m) {
    case Measure::kSales:
      return "SALES";
    case Measure::kGrossMargin:
      return "GROSS MARGIN";
    case Measure::kNetProfit:
      return "NET PROFIT";
    case Measure::kNetWorth:
      return "NET WORTH";
    case Measure::kMarketShare:
      return "MARKET SHARE";
  }
  return "";
}

double measureValue(const StoreDetailRecord& r, Measure m) {
  switch (m) {
    case Measure::kSales:
      return r.totalSales.toDouble();
    case Measure::kGrossMargin:
      return r.grossMargin.toDouble();
    case Measure::kNetProfit:
      return r.netProfit.toDouble();
    case Measure::kNetWorth:
      return r.netWorth.toDouble();
    case Measure::kMarketShare:
      // The record holds the share as a fraction, so 0.508 becomes 50.8 here.
      return r.marketShare.toDouble() * 100;
  }
  return 0;
}

std::string formatMeasure(double value, Measure m) {
  if (m == Measure::kMarketShare) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
  }
  const long long whole = std::llround(value);
  // The digits are taken without the sign, so that a minus is not counted when the thousands are
  // marked.
  const std::string digits = std::to_string(whole < 0 ? -whole : whole);
  // Built by appending, thousands marked on the way: inserting into the string trips
  // g++ 12's false -Wrestrict at -O3 (GCC bug 105329).
  std::string text = whole < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, this one included, are a multiple of
    // three: in 18853 that is at i = 2, giving "18,853".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::vector<int> debriefRanking(const Debrief& d) {
  std::vector<int> order;
  if (d.periods.empty()) return order;
  // rankStores reads a whole market state, so a blank one is filled with just the last period's
  // store records.
  auto market = std::make_unique<MarketState>();
  for (int s = 1; s <= d.storeCount; ++s) market->storeRecords[s] = d.periods.back().results[s];
  const Ranking r = rankStores(*market, d.storeCount);
  for (int i = 1; i <= d.storeCount; ++i) order.push_back(r.rankOrder[i]);
  return order;
}

DebriefColour storeColour(int store) {
  // Blue, vermillion, bluish green and reddish purple (Okabe and Ito's palette).
  static constexpr DebriefColour kColours[4] = {
      {0, 114, 178}, {213, 94, 0}, {0, 158, 115}, {204, 121, 167}};
  return kColours[std::clamp(store, 1, 4) - 1];
}

std::string storeName(const Debrief& d, int store) {
  std::string name = printableText(d.managers[store]);
  const auto last = name.find_last_not_of(' ');
  if (last == std::string::npos) return "Store " + std::to_string(store);
  name.resize(last + 1);
  return name;
}

std::string Debrief::started() const { return isoStamp(startDate, startTime); }

int playedPeriods(const Debrief& d) { return d.periods.empty() ? 0 : d.periods.back().period; }

std::string formatDecision(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string trimBlanks(std::string text) {
  // For a text of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

double ChartFrame::x(int period) const {
  // At least 1, so that a scale of a single period does not divide by zero.
  const int span = std::max(1, lastPeriod - firstPeriod);
  return left + width * (period - firstPeriod) / span;
}

double ChartFrame::y(double value) const {
  const double span = maxValue - minValue;
  // Page coordinates grow downwards, so maxValue lands on the top edge and minValue on the bottom
  // one.
  return top + height * (maxValue - value) / (span > 0 ? span : 1);
}

}  // namespace blax
