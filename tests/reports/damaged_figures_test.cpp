// The contract between the load check and the reports: every figure the check lets through
// (below 2^120) is shown by every report and printed without overflowing, and a figure the
// reports' arithmetic cannot take is one the check refuses.

#include <gtest/gtest.h>

#include <cmath>

#include "records/fatal_error.h"
#include "records/shown_figures.h"
#include "report_screen.h"
#include "reports/reports.h"
#include "reports/status_page.h"

namespace blax {
namespace {

using testing::ReportScreen;

// The largest Real6 below 2^120: a full 40-bit significand.
const Real6 kLargest = Real6::fromDouble(std::ldexp(0xffffffffffp0, 80));

template <class Record>
void fillEveryFigure(Record& record, const Real6& value) {
  Record::forEachField(record, [&]<class F>(F& field) {
    if constexpr (std::is_same_v<F, Real6>) {
      field = value;
    } else if constexpr (std::is_same_v<F, OneBased<Real6, 4>>) {
      for (Real6& v : field) v = value;
    }
  });
}

void fillMarket(MarketState& m, const Real6& value) {
  for (int s = 1; s <= 4; ++s) {
    fillEveryFigure(m.storeRecords[s], value);
    fillEveryFigure(m.workingDecisions[s], value);
    fillEveryFigure(m.submittedDecisions[s], value);
  }
  for (int k = 1; k <= 6; ++k) fillEveryFigure(m.historyRecords[k], value);
}

TEST(DamagedFigures, TheLargestFigureTheCheckAcceptsIsShownByEveryReport) {
  ASSERT_TRUE(figureShowable(kLargest));
  ASSERT_FALSE(figureShowable(Real6::fromDouble(0x1p120)));
  ScreenExit (*const screens[])(Kit&, const SessionView&, const MarketState&) = {
      showBalanceSheet,       showCashManagement, showGeneralReport,  showOperatingStatement,
      showNetWorthComparison, showShareOfMarket,  showPastPerformance};
  for (const Real6& value : {kLargest, -kLargest}) {
    SCOPED_TRACE(value.toDouble());
    for (auto show : screens) {
      ReportScreen s("End");
      fillMarket(s.market, value);
      ASSERT_TRUE(figuresShowable(s.market.storeRecords[1]));
      EXPECT_NO_THROW(show(s.kit, s.session, s.market));
    }
    ReportScreen s;
    fillMarket(s.market, value);
    for (PrinterFamily family : {PrinterFamily::kEpson, PrinterFamily::kHpDeskJet}) {
      EXPECT_NO_THROW(buildStatusPage(family, s.session, s.market, 1, 9, 5));
    }
  }
}

TEST(DamagedFigures, WhatTheCheckRefusesWouldStopTheReports) {
  // A market share the reports multiply by 100: refused by the check, and an overflow for
  // the page and the share-of-market screen if it ever reached them.
  ReportScreen s("End");
  s.market.storeRecords[1].marketShare = Real6::fromDouble(0x1p121);
  EXPECT_FALSE(figuresShowable(s.market.storeRecords[1]));
  try {
    buildStatusPage(PrinterFamily::kEpson, s.session, s.market, 1, 9, 5);
    FAIL() << "no overflow";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code(), kFloatingOverflow);
  }
  EXPECT_THROW(showShareOfMarket(s.kit, s.session, s.market), FatalError);
}

}  // namespace
}  // namespace blax
