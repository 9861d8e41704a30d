/*
 * Shows a store's projected figures beside those of its last period and waits for a key.
 * showForecast draws the page through drawForecast, then reads keys until one leaves the screen or
 * opens the explanation; coming back from there draws the page anew. The records are only read, so
 * the figures stay the same however often the page is drawn.
 */
#include "reports/forecast_screen.h"

#include <cstdint>
#include <string>

#include "console/session_view.h"
#include "platform/scan_codes.h"
#include "records/number_format.h"
#include "records/records.h"
#include "records/working_values.h"
#include "reports/explain_screen.h"
#include "reports/explanation.h"
#include "reports/help.h"
#include "reports/report_line.h"

namespace blax {

namespace {

constexpr std::uint8_t N = kNormalAttribute;
constexpr std::uint8_t H = kHeadingAttribute;

void drawForecast(Kit& kit, const SessionView& session, const StoreDetailRecord& last,
                  const WorkingValues& projected, int store) {
  const StoreWorkingValues& p = projected.stores[store];
  beginReport(kit, session, " FORECAST ");
  ReportLine(kit, 2, 3, H).text("FORECAST FOR PERIOD ").integer(projected.period, 2);
  ReportLine(kit, 30, 3, H).text("LAST PERIOD    FORECAST      CHANGE");

  struct Figure {
    int row;
    const char* label;
    Real6 last, projected;
  };
  // The two sources name their fields alike; each entry must pair the same amount from both, or
  // the change beside them means nothing.
  const Figure figures[] = {
      {5, "SALES", last.totalSales, p.totalSales},
      {6, "GROSS MARGIN", last.grossMargin, p.grossMargin},
      {7, "NET PROFIT", last.netProfit, p.netProfit},
      {8, "CASH", last.cash, p.cash},
      {9, "NET WORTH", last.netWorth, p.netWorth},
      {10, "STOCK-OUTS ($ AT COST)", last.totalStockOuts, p.totalStockOuts},
      {11, "OVERTIME DEPTS 1,3,4 ($)", last.overtimeDepts134, p.overtimeDepts134},
      {12, "OVERTIME DEPT 2 ($)", last.overtimeDept2, p.overtimeDept2},
  };
  for (const Figure& f : figures) {
    ReportLine(kit, 2, f.row).text(f.label);
    // The widths 11, 12 and 12 end at 11, 23 and 35 characters, just where LAST PERIOD, FORECAST
    // and CHANGE end in the heading that starts in the same column.
    ReportLine(kit, 30, f.row)
        .fixed(f.last, 11, 0)
        .fixed(f.projected, 12, 0)
        .attr(H)
        .text(shownDifference(f.last, f.projected, 12));
  }

  ReportLine(kit, 2, 15).text("YOUR DECISIONS: THE CURRENT COLUMN OF THE DECISION FORM.");
  ReportLine(kit, 2, 16, H).text("RIVALS ARE ASSUMED TO KEEP THEIR LAST PERIOD'S DECISIONS.");
  ReportLine(kit, 2, 17).text("WHAT THEY DECIDE THIS PERIOD IS NOT KNOWN HERE, SO THE PERIOD");
  ReportLine(kit, 2, 18).text("END MAY BRING OTHER FIGURES.");
  ReportLine(kit, 2, 20)
      .text("PRESS ")
      .attr(0x4F)
      .text(" W ")
      .attr(N)
      .text(" FOR WHY: EVERY EFFECT BEHIND THE FORECAST, AS THE ENGINE FORMED IT.");

  // Over the whole row: the form's longer legend was there.
  kit.write(1, 25, 0x74, std::string(79, ' '));
  // The key caps go into the gaps after each PRESS, so they must be written after this text, and a
  // change of its wording moves their columns.
  kit.write(1, 25, 0x74, " PRESS       to RETURN to Decisions,  PRESS       to QUIT BLAX.");
  kit.write(8, 25, 0x4F, kEndLabel);
  kit.write(45, 25, 0x4F, kEscLabel);
}

}  // namespace

ScreenExit showForecast(Kit& kit, const SessionView& session, const StoreDetailRecord& last,
                        const WorkingValues& projected, int store) {
  // Checked before the first draw, which indexes the stores by this number; an impossible store
  // returns to the form with nothing drawn.
  if (store < 1 || store > projected.storeCount) return ScreenExit::kBack;
  for (;;) {
    drawForecast(kit, session, last, projected, store);
    for (;;) {
      const KeyStroke key = kit.readKey();
      if (isHelpKey(key)) {
        showHelp(kit, session, reportHelp(ReportHelp::kForecast));
        // showHelp puts the screen back as it was, so only the next key is needed, not a redraw.
        continue;
      }
      if (key.scan == scan::kEnd) return ScreenExit::kBack;
      if (key.scan == scan::kEsc) return ScreenExit::kQuit;
      // Leaves the inner loop only, on to the explanation; a key not tested here is dropped and
      // the next one read.
      if (key.scan == scan::kW) break;
    }
    // A quit asked for inside the explanation is passed on to the caller. Going back falls through
    // to the outer loop, which redraws the page that the explanation covered.
    if (showExplanation(kit, session, projected, store, ExplainOrigin::kForecast) ==
        ScreenExit::kQuit) {
      return ScreenExit::kQuit;
    }
  }
}

}  // namespace blax
