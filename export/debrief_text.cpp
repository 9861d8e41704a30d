// The debrief as plain text: headings and tables of at most 80 columns, ASCII only, so that
// it reads on any terminal and a screen reader meets nothing but words and figures.

#include <cstdio>
#include <string>

#include "export/debrief.h"

namespace blax {

namespace {

// A text already at or past the width comes back whole, so an oversized figure widens its row and
// no digit is lost; right("42", 4) gives two blanks and then 42.
std::string right(const std::string& text, int width) {
  return text.size() >= static_cast<std::size_t>(width)
             ? text
             : std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string left(std::string text, int width) {
  // Without this test, resize would cut a longer name off at the width; as it stands, the text can
  // grow but not shrink.
  if (text.size() < static_cast<std::size_t>(width))
    text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

void writeTitle(std::ostream& out, const Debrief& d) {
  out << "BLAX INC. - CLASS REPORT OF MARKET AREA " << d.areaLetter << "\n\n";
  out << d.storeCount << " stores, started " << d.started() << ".\n"
      << playedPeriods(d) << " of " << d.gameLength << " periods played; "
      << (d.finished ? "the game is over." : "the game is not finished.") << "\n\n";
  for (int s = 1; s <= d.storeCount; ++s) out << "Store " << s << ": " << storeName(d, s) << "\n";
  out << "\n";
}

// Needs at least one period, since the figures come from d.periods.back(); writeDebriefText
// returns before this call when there is none.
void writeRanking(std::ostream& out, const Debrief& d) {
  out << (d.finished ? "FINAL RANKING BY NET WORTH" : "RANKING BY NET WORTH SO FAR") << "\n\n";
  // The heading is spaced by hand to the widths of the rows below: 4 for the rank, 7 for the
  // store, 2 blanks and 17 for the manager, then 11, 13, 12 and 9, which makes 75 columns. A width
  // has to change in both places.
  out << "Rank  Store  Manager            Net worth   Net profit       Sales  Share %\n";
  const std::vector<int> order = debriefRanking(d);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int s = order[i];
    const StoreDetailRecord& r = d.periods.back().results[s];
    out << right(std::to_string(i + 1), 4) << right(std::to_string(s), 7) << "  "
        << left(storeName(d, s), 17)
        << right(formatMeasure(measureValue(r, Measure::kNetWorth), Measure::kNetWorth), 11)
        << right(formatMeasure(measureValue(r, Measure::kNetProfit), Measure::kNetProfit), 13)
        << right(formatMeasure(measureValue(r, Measure::kSales), Measure::kSales), 12)
        << right(formatMeasure(measureValue(r, Measure::kMarketShare), Measure::kMarketShare), 9)
        << "\n";
  }
  // front() on an empty ranking would be undefined, so the closing line is left out then.
  if (!order.empty()) {
    out << "\n"
        << (d.finished ? "Winner: store " : "Leading: store ") << order.front() << ", "
        << storeName(d, order.front()) << ".\n";
  }
  out << "\n";
}

// The word for period 0 has 5 characters and so still fits the 6-column period field.
std::string periodLabel(int period) { return period == 0 ? "start" : std::to_string(period); }

void writeMeasure(std::ostream& out, const Debrief& d, Measure m) {
  out << measureName(m) << (m == Measure::kMarketShare ? " (% of the market's sales)" : " ($)")
      << ", by period\n\n";
  std::string heading = "Period";
  // A store takes 12 columns after the 6 of the period, here and in the rows: 6 stores fill 6 + 6
  // * 12 = 78 columns, and a seventh would pass 80.
  for (int s = 1; s <= d.storeCount; ++s) heading += right("Store " + std::to_string(s), 12);
  out << heading << "\n";
  for (const DebriefPeriod& p : d.periods) {
    std::string line = right(periodLabel(p.period), 6);
    for (int s = 1; s <= d.storeCount; ++s) {
      line += right(formatMeasure(measureValue(p.results[s], m), m), 12);
    }
    out << line << "\n";
  }
  out << "\n";
}

void writeDecisions(std::ostream& out, const Debrief& d, int s) {
  out << "DECISIONS OF STORE " << s << " (" << storeName(d, s) << "), by period\n\n";
  std::string byDepartment = "Period";
  for (int k = 1; k <= 4; ++k) byDepartment += right(std::to_string(k), 7);
  byDepartment += "  ";
  for (int k = 1; k <= 4; ++k) byDepartment += right(std::to_string(k), 9);
  // The first block is 6 + 4 * 7 + 2 = 36 columns wide, so padding to 36 starts the goods title
  // where the second block starts; that block ends at 36 + 4 * 9 = 72.
  out << left("      Margin (%) by department", 36) << "Goods ordered ($) by department\n"
      << byDepartment << "\n";
  for (const DebriefPeriod& p : d.periods) {
    // Periods without known decisions are dropped, so the numbers shown may skip; the second table
    // makes the same test, which gives both tables the same rows.
    if (!p.decisionsKnown) continue;
    const DecisionRecord& r = p.decisions[s];
    std::string line = right(std::to_string(p.period), 6);
    for (int k = 1; k <= 4; ++k) line += right(formatDecision(r.marginPercent[k].toDouble(), 1), 7);
    line += "  ";
    for (int k = 1; k <= 4; ++k) line += right(formatDecision(r.goodsOrdered[k].toDouble(), 0), 9);
    out << line << "\n";
  }
  out << "\n";
  // Each column: its heading on two lines, and its width.
  struct Column {
    const char* top;
    const char* bottom;
    int width;
  };
  // The rows below repeat these widths as plain numbers and have to agree with them: 12 + 13 + 12
  // + 8 + 8 + 9 + 9 = 71, or 77 with the period column.
  static constexpr Column kColumns[] = {{"Sale items", "1  2  3  4", 12},
                                        {"Advertising", "($)", 13},
                                        {"Promotions", "(%)", 12},
                                        {"Staff", "dept 2", 8},
                                        {"Staff", "1,3,4", 8},
                                        {"Borrow", "($)", 9},
                                        {"Repay", "($)", 9}};
  std::string top = "      ", bottom = "Period";
  for (const Column& c : kColumns) {
    top += right(c.top, c.width);
    bottom += right(c.bottom, c.width);
  }
  out << top << "\n" << bottom << "\n";
  for (const DebriefPeriod& p : d.periods) {
    if (!p.decisionsKnown) continue;
    const DecisionRecord& r = p.decisions[s];
    std::string items;
    // The first item gets 1 column and the others 3, so the single digits 3, 0, 0, 0 become "3  0
    // 0  0", ten characters like the heading "1  2  3  4". Both are then set right in 12 columns,
    // and each digit stands under its number.
    for (int k = 1; k <= 4; ++k) items += right(std::to_string(r.saleItems[k]), k == 1 ? 1 : 3);
    std::string line = right(std::to_string(p.period), 6) + right(items, 12);
    line += right(formatDecision(r.advertising.toDouble(), 0), 13);
    line += right(formatDecision(r.promotionsPercent.toDouble(), 1), 12);
    line += right(std::to_string(r.staffChangeDept2), 8);
    line += right(std::to_string(r.staffChangeDepts134), 8);
    line += right(formatDecision(r.borrow.toDouble(), 0), 9);
    line += right(formatDecision(r.repayLoan.toDouble(), 0), 9);
    out << line << "\n";
  }
  out << "\n";
}

}  // namespace

void writeDebriefText(std::ostream& out, const Debrief& d) {
  writeTitle(out, d);
  if (d.periods.empty()) {
    out << "No period of this market has been computed.\n";
    return;
  }
  writeRanking(out, d);
  for (Measure m : kMeasures) writeMeasure(out, d, m);
  for (int s = 1; s <= d.storeCount; ++s) writeDecisions(out, d, s);
}

}  // namespace blax
