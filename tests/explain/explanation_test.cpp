// Reading the working values: the sales of every reason add up to a department's sales,
// the statement's lines to the net profit against the market's average, and the foot line
// names the largest of them.
#include "reports/explanation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "engine/engine.h"
#include "records/working_values.h"
#include "rules/simulated_market.h"
#include "tests/calibration/shipped_factors.h"
#include "tests/engine/fixture.h"
#include "tests/explain/explain_fixture.h"

namespace blax {
namespace {

using test::makeMarket;
using test::r6;
using testing::drawDecisions;

// Every computation of a few played markets with the shipped factors.
void forEachComputation(const std::function<void(const MarketState&, const WorkingValues&)>& f) {
  std::mt19937 rng(4711);
  for (int storeCount = 2; storeCount <= 4; ++storeCount) {
    SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), storeCount);
    for (int period = 1; period <= 20; ++period) {
      for (int s = 1; s <= storeCount; ++s) drawDecisions(sim.market.workingDecisions[s], rng);
      playPeriod(sim);
      f(sim.market, *sim.session.lastComputation);
    }
  }
}

long wholeDollars(const Real6& v) { return std::lround(v.toDouble()); }

TEST(Explanation, TheSalesOfEveryReasonAddUpToTheDepartmentsSales) {
  int departments = 0, stockOuts = 0, markdowns = 0, cut = 0;
  forEachComputation([&](const MarketState& m, const WorkingValues& values) {
    for (int s = 1; s <= values.storeCount; ++s) {
      for (int d = 1; d <= 4; ++d) {
        const DepartmentWorkingValues& v = values.stores[s].departments[d];
        const SalesAccount a = salesAccount(v);
        ASSERT_EQ(a.sales, m.storeRecords[s].deptSales[d]);
        EXPECT_NEAR(sumOfReasons(a).toDouble(), a.sales.toDouble(), 0.005)
            << "store " << s << " department " << d;
        // As the screen shows them, in whole dollars: each line rounds by half a dollar at
        // most.
        long shown = wholeDollars(a.base) + wholeDollars(a.thinStock) +
                     wholeDollars(a.noNegativeDemand) + wholeDollars(a.stockOuts) +
                     wholeDollars(a.saleItemsMarkdown);
        int lines = 5;
        for (int e = 1; e <= kDemandEffectCount; ++e) {
          if (!a.applied[static_cast<std::size_t>(e)]) continue;
          shown += wholeDollars(a.byEffect[static_cast<std::size_t>(e)]);
          ++lines;
        }
        EXPECT_LE(std::abs(shown - wholeDollars(a.sales)), (lines + 1) / 2);
        ++departments;
        if (v.stockOuts > 0) ++stockOuts;
        if (!a.saleItemsMarkdown.isZero()) ++markdowns;
        if (!a.thinStock.isZero()) ++cut;
      }
    }
  });
  // The decisions met every branch the account adds up.
  EXPECT_EQ(departments, 20 * (2 + 3 + 4) * 4);
  EXPECT_GT(stockOuts, 20);
  EXPECT_GT(markdowns, 20);
  EXPECT_GT(cut, 5);
}

TEST(Explanation, TheStatementsLinesAddUpToTheNetProfitAgainstTheAverage) {
  forEachComputation([](const MarketState&, const WorkingValues& values) {
    Real6 average = 0;
    for (int s = 1; s <= values.storeCount; ++s) average = average + values.stores[s].netProfit;
    average = average / values.storeCount;
    for (int s = 1; s <= values.storeCount; ++s) {
      const std::vector<StatementReason> reasons = reasonsAgainstAverage(values, s);
      double sum = 0;
      for (const StatementReason& r : reasons) sum += r.effect.toDouble();
      EXPECT_NEAR(sum, (values.stores[s].netProfit - average).toDouble(), 0.01) << "store " << s;
      for (std::size_t i = 1; i < reasons.size(); ++i) {
        EXPECT_GE(std::round(std::abs(reasons[i - 1].effect.toDouble())),
                  std::round(std::abs(reasons[i].effect.toDouble())));
      }
    }
  });
}

// Two neutral stores, computed; `setUp` makes store 1 differ.
struct TwoStores {
  MarketState m;
  WorkingValues values;
};

TwoStores twoStores(const std::function<void(MarketState&)>& setUp) {
  TwoStores t;
  t.m = makeMarket(2);
  // Sales of twice the cost at margin 50, some shrinkage, and no cost that follows the
  // volume (staff, other expenses and income), so that each case moves one line.
  t.m.factors[1] = 4500;
  t.m.factors[49] = t.m.factors[72] = t.m.factors[87] = t.m.factors[99] = r6(0.015625);
  for (int f : {113, 114, 115, 116, 117, 118, 119, 124, 125, 126, 127, 128, 129}) {
    t.m.factors[f] = 0;
  }
  for (int d = 1; d <= 4; ++d) {
    for (int s = 1; s <= 2; ++s) t.m.submittedDecisions[s].goodsOrdered[d] = 12000;
  }
  setUp(t.m);
  runEngineComputation(t.m, 2, 3, 0, {}, &t.values);
  return t;
}

// Against the average of two stores, store 1 is half the difference from store 2.
Real6 halfDifference(Real6 store1, Real6 store2) { return (store1 - store2) / 2; }

TEST(Explanation, TheFootLineNamesTheLargestReason) {
  struct Case {
    const char* name;
    std::function<void(MarketState&)> setUp;
    const char* reason;
    // What the reason adds to store 1's net profit, from the two store records.
    std::function<Real6(const StoreDetailRecord&, const StoreDetailRecord&)> amount;
    const char* detail;
  };
  const Case cases[] = {
      // Advertising that brings no customers only costs.
      {"advertising", [](MarketState& m) { m.submittedDecisions[1].advertising = 3000; },
       "ADVERTISING",
       [](const StoreDetailRecord& a, const StoreDetailRecord& b) {
         return halfDifference(b.advertisingCost, a.advertisingCost);
       },
       ""},
      // A dearer department 2 that loses customers to its price.
      {"price",
       [](MarketState& m) {
         m.submittedDecisions[1].marginPercent[2] = 60;
         m.factors[55] = r6(1.5);
       },
       "DEPT 2 GROSS MARGIN",
       [](const StoreDetailRecord& a, const StoreDetailRecord& b) {
         return halfDifference(a.deptGrossMargin[2], b.deptGrossMargin[2]);
       },
       " (PRICE)"},
      // Goods that run out in department 4.
      {"stock-outs", [](MarketState& m) { m.submittedDecisions[1].goodsOrdered[4] = 2000; },
       "DEPT 4 GROSS MARGIN",
       [](const StoreDetailRecord& a, const StoreDetailRecord& b) {
         return halfDifference(a.deptGrossMargin[4], b.deptGrossMargin[4]);
       },
       " (STOCK-OUTS)"},
      // No cash for the goods: the emergency loan's charge.
      {"emergency loan",
       [](MarketState& m) {
         m.storeRecords[1].cash = 0;
         m.factors[134] = r6(0.5);
       },
       "EMERGENCY CHARGE",
       [&](const StoreDetailRecord& a, const StoreDetailRecord& b) {
         EXPECT_EQ(b.emergencyLoan, 0);
         return 0 - a.emergencyLoan * r6(0.5) / 2;
       },
       ""},
  };
  for (const Case& c : cases) {
    const TwoStores t = twoStores(c.setUp);
    const Real6 amount = c.amount(t.m.storeRecords[1], t.m.storeRecords[2]);
    EXPECT_GE(std::abs(amount.toDouble()), 50) << c.name;
    EXPECT_EQ(footLine(t.values, 1),
              "NET PROFIT VS AVERAGE, MAIN REASON: " + std::string(c.reason) + " " +
                  signedFigure(amount, 0) + c.detail)
        << c.name;
  }
  EXPECT_EQ(footLine(twoStores([](MarketState&) {}).values, 1),
            "NET PROFIT VS AVERAGE: NO REASON STANDS OUT, THE STORES ARE ALIKE");
}

TEST(Explanation, TheLongestFootLineFitsItsRow) {
  // The longest line and the longest reason, with a seven-character amount.
  WorkingValues values = twoStores([](MarketState&) {}).values;
  DepartmentWorkingValues& v = values.stores[1].departments[1];
  v.grossMargin = -900000;
  ASSERT_EQ(v.effects[2].effect, DemandEffect::kSatisfaction);
  for (std::size_t i = 2; i < static_cast<std::size_t>(v.effectCount); ++i) {
    v.effects[i].demandAfter = -1000000;
  }
  v.demandAfterThinStock = v.demand = -1000000;
  const std::string foot = footLine(values, 1);
  const std::string lead = "NET PROFIT VS AVERAGE, MAIN REASON: DEPT 1 GROSS MARGIN ";
  const std::string detail = " (SATISFACTION)";
  ASSERT_EQ(foot.size(), lead.size() + 7 + detail.size()) << foot;
  EXPECT_EQ(foot.substr(0, lead.size() + 3), lead + "-45");
  EXPECT_EQ(foot.substr(lead.size() + 7), detail);
  EXPECT_LE(foot.size(), 78u);
}

TEST(Explanation, SignedFigures) {
  struct Case {
    double v;
    int width;
    const char* text;
  };
  for (const Case& c : {Case{1234.4, 0, "+1234"}, Case{-1234.5, 0, "-1235"}, Case{0.4, 3, "  0"},
                        Case{-0.4, 0, "0"}, Case{12, 6, "   +12"}, Case{1e6, 6, "+1000000"}}) {
    EXPECT_EQ(signedFigure(r6(c.v), c.width), c.text) << c.v;
  }
}

}  // namespace
}  // namespace blax
