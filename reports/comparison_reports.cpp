// The reports that put the market's stores side by side (net worth comparison, share of
// market) and the market's last six periods (past performance).

#include <algorithm>

#include "console/kit.h"
#include "console/session_view.h"
#include "records/market_state.h"
#include "reports/report_line.h"
#include "reports/reports.h"

namespace blax {

namespace {

constexpr std::uint8_t N = kNormalAttribute;
constexpr std::uint8_t H = kHeadingAttribute;
constexpr std::uint8_t kFourthStoreAttribute = 0x0B;

// Bounds the store numbers the reports use as indexes. A count of 0 leaves the headings with no
// store figures.
int storesInMarket(const SessionView& session) { return std::clamp<int>(session.storeCount, 0, 4); }

}  // namespace

// Writes the row labels once, then fills the same rows in one column per store.
ScreenExit showNetWorthComparison(Kit& kit, const SessionView& session, const MarketState& market) {
  beginReport(kit, session, " NET WORTH COMPARISON ");

  ReportLine(kit, 12, 7, H).text("STORE No.");
  ReportLine(kit, 12, 9).text("NET PROFIT .................");
  ReportLine(kit, 12, 10).text("NET PROFIT AS % OF SALES ...");
  ReportLine(kit, 12, 12).text("ASSETS .....................");
  ReportLine(kit, 12, 13).text("LIABILITIES ................");
  ReportLine(kit, 12, 15).text("NET WORTH ..................");

  for (int t = 1; t <= storesInMarket(session); ++t) {
    const StoreDetailRecord& sd = market.storeRecords[t];
    // Store 1 starts at column 44 and store 4 at 74; the step of 10 leaves four blanks between
    // figures six wide.
    const int x = 10 * t + 34;
    ReportLine label(kit, x, 7);
    label.blanks(3);
    storeLabel(label, kit, t, N);

    // The selected store stands out by its attribute. With currentStore 0 no store matches and all
    // are shown alike.
    const std::uint8_t a = t == session.currentStore ? kit.reportAttributeB : N;
    ReportLine(kit, x, 9, a).fixed(sd.netProfit, 6, 0);
    // A loss shows no percentage of sales.
    const Real6 percent = sd.netProfit < Real6() ? Real6() : sd.netProfitPercent;
    // Two blanks and a width of 4 fill the same six columns as the dollar figures, so the right
    // edges line up.
    ReportLine(kit, x, 10, a).blanks(2).fixed(percent, 4, 1);
    ReportLine(kit, x, 12, a).fixed(sd.totalAssets, 6, 0);
    ReportLine(kit, x, 13, a).fixed(sd.totalLiabilities, 6, 0);
    ReportLine(kit, x, 15, a).fixed(sd.netWorth, 6, 0);
  }
  kit.setTextAttribute(N);

  return endReport(kit, session, ReportHelp::kNetWorthComparison);
}

// One line per store, joined from two sources: shares and advertising come from the store record,
// the sale items from the submitted decisions.
ScreenExit showShareOfMarket(Kit& kit, const SessionView& session, const MarketState& market) {
  beginReport(kit, session, " SHARE OF MARKET ");

  ReportLine(kit, 18, 4, H).text("--- MARKET SHARE % BY DEPT ---");
  ReportLine(kit, 64, 4, H).text("SALES ITEMS");
  ReportLine(kit, 2, 6, H)
      .text("STORE   %TOTAL  DEPT 1  DEPT 2  DEPT 3  ")
      .text("DEPT 4  $ADVERT.    [1] [2] [3] [4]");

  for (int t = 1; t <= storesInMarket(session); ++t) {
    const StoreDetailRecord& sd = market.storeRecords[t];
    const DecisionRecord& dr = market.submittedDecisions[t];
    const int y = 2 * t + 6;
    ReportLine label(kit, 3, y);
    storeLabel(label, kit, t, N);

    const std::uint8_t a = t == session.currentStore ? kit.reportAttributeB : N;
    ReportLine line(kit, 11, y, a);
    // marketShare is a fraction, so 0.253 is shown as 25.3; the department shares below are
    // percentages already. Each figure takes 5 + 3 columns, the spacing of the headings, so a
    // change to either needs the other.
    line.fixed(sd.marketShare * 100, 5, 1).blanks(3);
    for (int d = 1; d <= 4; ++d) line.fixed(sd.deptMarketSharePercent[d], 5, 1).blanks(3);
    line.fixed(sd.advertisingCost, 6, 0).blanks(6);
    for (int d = 1; d <= 4; ++d) {
      // The blanks go between the digits only. One digit and three blanks make the four-column
      // step of the [1] [2] [3] [4] heading.
      if (d > 1) line.blanks(3);
      line.integer(dr.saleItems[d], 1);
    }
  }
  kit.setTextAttribute(N);

  return endReport(kit, session, ReportHelp::kShareOfMarket);
}

ScreenExit showPastPerformance(Kit& kit, const SessionView& session, const MarketState& market) {
  beginReport(kit, session, " PAST PERFORMANCE ");

  // Period 4 gives four columns and period 9 gives six, so history slots beyond the periods played
  // are not read.
  const int periods = std::min<int>(session.currentPeriod, 6);
  if (periods == 0) {
    kit.showMessage(" THERE IS NO PAST PERFORMANCE TO DISPLAY", true);
    return endReport(kit, session, ReportHelp::kPastPerformance);
  }
  kit.showMessage(" CURRENT Period on Left --- Up to 6 PREVIOUS Periods on Right", false);
  kit.setTextAttribute(N);

  struct Group {
    const char* label1;
    const char* label2;  // may be empty
    // A pointer to member lets one loop print each of the five per-store arrays; the table below
    // only says which array and how to format it.
    OneBased<Real6, 4> HistoryRecord::*values;
    int width, decimals, columnOffset;
  };
  // Width and columnOffset belong together: 6 at offset 11 and 5 at offset 12 both end in column
  // 26 for the first period, which keeps the blocks right-aligned with each other.
  static const Group kGroups[] = {
      {"NET", "PROFIT", &HistoryRecord::storeNetProfit, 6, 0, 11},
      {"SALES", "", &HistoryRecord::storeSales, 6, 0, 11},
      {"NET", "WORTH", &HistoryRecord::storeNetWorth, 6, 0, 11},
      {"GROSS", "MARGIN", &HistoryRecord::storeGrossMargin, 6, 0, 11},
      {"SHARE OF", "SALES", &HistoryRecord::storeShareOfSales, 5, 1, 12},
  };

  const int stores = storesInMarket(session);
  // The blocks start at rows 3, 7, 11, 15 and 19 and take four rows each, so the last ends at row
  // 22, just above the grand total.
  int top = 3;
  for (const Group& g : kGroups) {
    ReportLine(kit, 2, top).text(g.label1);
    if (*g.label2 != '\0') ReportLine(kit, 2, top + 1).text(g.label2);

    // Runs over all four rows, not just the stores in play, because the fourth row is painted even
    // without a store 4.
    for (int t = 1; t <= 4; ++t) {
      const int y = top + t - 1;
      std::uint8_t a = N;
      if (t == 4) {
        // The fourth store's row is in its own colour, and blank when there is no store 4.
        a = kFourthStoreAttribute;
        // The cell value holds the attribute in its high byte and the blank in its low byte. The
        // fill must come before the label and figures, which it would otherwise erase; the group
        // labels are safe in the block's first two rows.
        kit.putCells(static_cast<std::uint16_t>(a << 8 | ' '), 1, y, 78);
      }
      if (t > stores) continue;
      ReportLine label(kit, 13, y);
      storeLabel(label, kit, t, a);
      for (int p = 1; p <= periods; ++p) {
        const HistoryRecord& h = market.historyRecords[p];
        // Slot 1 goes in the leftmost column, which the message above calls the current period, so
        // the history is expected newest first.
        ReportLine(kit, 10 * p + g.columnOffset, y, a).fixed((h.*g.values)[t], g.width, g.decimals);
      }
    }
    top += 4;
  }

  ReportLine total(kit, 2, 23, H);
  total.text("GRAND TOTAL SALES");
  for (int p = 1; p <= periods; ++p) {
    // Uses the column formula of the dollar blocks, so each total stands under its own period.
    ReportLine(kit, 10 * p + 11, 23, H).fixed(market.historyRecords[p].marketTotalSales, 6, 0);
  }
  kit.setTextAttribute(N);

  return endReport(kit, session, ReportHelp::kPastPerformance);
}

}  // namespace blax
