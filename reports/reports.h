#pragma once
// The report screens the command loop opens for the selected store, and the printed status
// report. Each draws its screen, waits in the return legend for End (back to the main
// screen) or Esc (quit asked) and returns how it was left; the loop then redraws the main
// screen. The loop calls them only with a store selected (currentStore 1..storeCount).

#include <string>

#include "console/kit.h"

namespace blax {

class PrinterPorts;
struct MarketState;
struct SessionView;

// Key B, C, G, O: reports about the selected store.
ScreenExit showBalanceSheet(Kit& kit, const SessionView& session, const MarketState& market);
ScreenExit showCashManagement(Kit& kit, const SessionView& session, const MarketState& market);
ScreenExit showGeneralReport(Kit& kit, const SessionView& session, const MarketState& market);
ScreenExit showOperatingStatement(Kit& kit, const SessionView& session, const MarketState& market);

// Key N, S, P: the stores side by side, and the market's last six periods.
ScreenExit showNetWorthComparison(Kit& kit, const SessionView& session, const MarketState& market);
ScreenExit showShareOfMarket(Kit& kit, const SessionView& session, const MarketState& market);
ScreenExit showPastPerformance(Kit& kit, const SessionView& session, const MarketState& market);

// Key R: the printer dialog, then one page for the selected store on printer port 1. The
// page's date is the start-up date kept in market.systemLog.logDate; its time is read from
// the PC's clock when printing starts. A plain-text copy of every printed page is written
// to workingDirectory (REPORT-<area>-S<store>-P<period>.TXT).
ScreenExit printStatusReport(Kit& kit, const SessionView& session, const MarketState& market,
                             PrinterPorts& printer, const std::string& workingDirectory);

}  // namespace blax
