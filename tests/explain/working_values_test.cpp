// The working values the engine keeps of a computation: that keeping them changes nothing,
// and that each is the value the engine itself worked with.
#include "records/working_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "reports/explanation.h"
#include "rules/simulated_market.h"
#include "tests/calibration/shipped_factors.h"
#include "tests/engine/fixture.h"
#include "tests/explain/explain_fixture.h"

namespace blax {
namespace {

using test::makeMarket;
using test::r6;
using testing::drawDecisions;
using testing::marketBytes;

// Each period the same decisions are computed twice from equal markets, once with no values to
// fill and once with them, and both results must match byte for byte. The market runs on for 12
// periods, so a difference that only shows after several periods is met too.
TEST(WorkingValues, KeepingThemChangesNoFigureOfTheMarket) {
  std::mt19937 rng(20261218);
  for (int storeCount = 2; storeCount <= 4; ++storeCount) {
    MarketState m = startSimulatedMarket(testing::shippedFactors(), storeCount).market;
    for (int period = 1; period <= 12; ++period) {
      for (int s = 1; s <= storeCount; ++s) drawDecisions(m.submittedDecisions[s], rng);
      // The copy is taken after the decisions are drawn and before either run, so both
      // computations start from the same state. It is taken again each period from m, which
      // carries its own result forward.
      MarketState kept = m;
      WorkingValues values;
      runEngineComputation(m, storeCount, period, 2);
      runEngineComputation(kept, storeCount, period, 2, {}, &values);
      ASSERT_EQ(marketBytes(kept), marketBytes(m)) << storeCount << " stores, period " << period;
      ASSERT_EQ(kept, m);
      EXPECT_EQ(values.period, period);
      EXPECT_EQ(values.storeCount, storeCount);
    }
  }
}

// One WorkingValues object is used for two computations in a row. The larger market must go first:
// it fills stores 3 and 4, and the two-store run then has something to reset to default values.
TEST(WorkingValues, NothingOfAnEarlierComputationRemains) {
  MarketState four = makeMarket(4), two = makeMarket(2);
  WorkingValues values;
  runEngineComputation(four, 4, 1, 0, {}, &values);
  runEngineComputation(two, 2, 1, 0, {}, &values);
  EXPECT_EQ(values.storeCount, 2);
  EXPECT_EQ(values.stores[3], StoreWorkingValues{});
  EXPECT_EQ(values.stores[4], StoreWorkingValues{});
}

// Store 1 of a two-store neutral market, computed with its working values kept; `w` holds
// the engine's own working values of store 1 afterwards.
struct Computed {
  // After computeStore1 this holds both the inputs the case set and the records the engine wrote
  // for store 1.
  MarketState m;
  EngineWork w;
  WorkingValues values;
};

// Calls the two engine steps directly instead of runEngineComputation, so that the EngineWork they
// fill can be compared with the captured values. Store 2 takes part in the market demand, but only
// store 1's results are computed.
Computed computeStore1(const std::function<void(MarketState&)>& setUp) {
  Computed c;
  c.m = makeMarket(2);
  for (int s = 1; s <= 2; ++s) {
    for (int d = 1; d <= 4; ++d) c.m.submittedDecisions[s].goodsOrdered[d] = 100000;
  }
  // Runs after the default orders of 100000, so a case can replace them. Cases that leave them
  // alone have goods far above demand and meet no stock-out.
  setUp(c.m);
  // Set by hand because runEngineComputation, which leaves the store count in the values in the
  // tests above, is not used here.
  c.values.storeCount = 2;
  // Must be set before the two calls below, since it is the only link between them and the values
  // the tests read.
  c.w.capture = &c.values;
  computeMarketDemand(c.m, 2, c.w);
  computeStoreResults(c.m, 1, c.w);
  return c;
}

// Looks only at the first effectCount entries, as the ones after them are not effects of this
// department. Gives null when the effect was not applied, and otherwise a pointer into v, which
// must outlive it.
const AppliedEffect* find(const DepartmentWorkingValues& v, DemandEffect e) {
  for (int i = 0; i < v.effectCount; ++i) {
    if (v.effects[static_cast<std::size_t>(i)].effect == e) {
      return &v.effects[static_cast<std::size_t>(i)];
    }
  }
  return nullptr;
}

// Each case is checked three ways: the captured effect equals the engine's own working value
// exactly, it agrees with a figure worked out by hand, and the sales account puts the whole
// difference on that effect and nothing on the others.
TEST(WorkingValues, EachEffectIsTheValueTheEngineMultipliedBy) {
  // In the neutral market every effect is 1; each case moves one factor or decision.
  struct Case {
    const char* name;
    std::function<void(MarketState&)> setUp;
    // The department whose effects are searched. Effects such as advertising have one engine value
    // for the whole store, so for them the department only says where to look.
    int department;
    DemandEffect effect;
    double expected;
    // The engine's own working value of that effect for store 1.
    std::function<Real6(const Computed&)> engineValue;
  };
  const Case cases[] = {
      {"price, a dearer department 1",
       [](MarketState& m) {
         // A margin of 60 percent gives an index of 1 / (1 - 0.6) = 2.5, and (2 - 2.5) / 2 is the
         // gap of -0.25. With a factor of size 0.4 that takes 0.25 x 0.4 = 0.1 off 1, which leaves
         // 0.9.
         m.submittedDecisions[1].marginPercent[1] = 60;  // index 2.5 against 2: gap -0.25
         m.factors[19] = r6(-0.4);
       },
       1, DemandEffect::kPrice, 0.9, [](const Computed& c) { return c.w.priceEffect[1]; }},
      {"price, a cheaper department 3",
       [](MarketState& m) {
         // A margin of 0 gives an index of 1 / (1 - 0) = 1 and a gap of (2 - 1) / 2 = 0.5, so the
         // effect is 1 + 0.5 x 0.2 = 1.1.
         m.submittedDecisions[1].marginPercent[3] = 0;  // index 1 against 2: gap +0.5
         m.factors[78] = r6(0.2);
       },
       3, DemandEffect::kPrice, 1.1, [](const Computed& c) { return c.w.priceEffect[3]; }},
      {"advertising", [](MarketState& m) { m.factors[26] = r6(0.875); }, 2,
       DemandEffect::kAdvertising, 0.875, [](const Computed& c) { return c.w.advertisingEffect; }},
      {"promotions", [](MarketState& m) { m.factors[44] = r6(1.25); }, 4, DemandEffect::kPromotions,
       1.25, [](const Computed& c) { return c.w.promotionsEffect; }},
      {"sale items of department 1",
       [](MarketState& m) {
         // Two sale items at 0.0625 each add 0.125 to 1, hence the expected 1.125.
         m.submittedDecisions[1].saleItems[1] = 2;
         m.factors[31] = r6(0.0625);
       },
       1, DemandEffect::kSaleItems, 1.125,
       [](const Computed& c) { return c.w.saleItemsEffect[1]; }},
      {"sale items of department 4", [](MarketState& m) { m.factors[94] = r6(0.96875); }, 4,
       DemandEffect::kSaleItems, 0.96875, [](const Computed& c) { return c.w.saleItemsEffect[4]; }},
      {"the sale-items mix", [](MarketState& m) { m.factors[35] = r6(0.9375); }, 3,
       DemandEffect::kSaleItemsMix, 0.9375,
       [](const Computed& c) { return c.w.saleItemsMixEffect; }},
      {"satisfaction of departments 1, 3, 4",
       [](MarketState& m) { m.storeRecords[1].satisfactionDepts134 = r6(0.75); }, 2,
       DemandEffect::kSatisfaction, 0.75,
       [](const Computed& c) { return c.values.stores[1].satisfactionDepts134; }},
      {"department 2's staff", [](MarketState& m) { m.factors[66] = r6(0.8125); }, 2,
       DemandEffect::kDept2Staff, 0.8125,
       [](const Computed& c) { return c.m.storeRecords[1].satisfactionDept2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Computed run = computeStore1(c.setUp);
    const DepartmentWorkingValues& v = run.values.stores[1].departments[c.department];
    const AppliedEffect* e = find(v, c.effect);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, c.engineValue(run));
    EXPECT_NEAR(e->value.toDouble(), c.expected, 1e-9);
    // Every other effect is 1, so the demand after the moved one is the base times it.
    EXPECT_EQ(e->demandAfter, v.baseDemand * e->value);
    // Demand is counted at cost, so with no stock-out the cost of the goods sold is the demand
    // itself.
    EXPECT_EQ(v.demand, run.m.storeRecords[1].deptCostOfGoods[c.department]);
    EXPECT_EQ(v.sales, run.m.storeRecords[1].deptSales[c.department]);

    const SalesAccount a = salesAccount(v);
    // The account is indexed by the number of the effect, which starts at 1.
    for (int k = 1; k <= kDemandEffectCount; ++k) {
      const double sales = a.byEffect[static_cast<std::size_t>(k)].toDouble();
      if (static_cast<DemandEffect>(k) == c.effect) {
        // An effect's share of sales is what it adds to demand times the sales factor. For the
        // dearer department 1, with a base demand of 2000, that is (0.9 - 1) x 2000 = -200 times
        // the factor.
        EXPECT_NEAR(sales, (c.expected - 1) * (v.baseDemand * v.salesFactor).toDouble(), 1e-6);
        EXPECT_NE(sales, 0);
      } else {
        // Exactly zero, without a tolerance: multiplying by 1 leaves the demand as it was.
        EXPECT_EQ(sales, 0) << effectName(static_cast<DemandEffect>(k));
      }
    }
    EXPECT_NEAR(sumOfReasons(a).toDouble(), v.sales.toDouble(), 1e-6);
  }
}

// The order matters because each effect's demandAfter is a running product, so the sales put down
// to an effect depend on the effects multiplied before it.
TEST(WorkingValues, TheEffectsComeInTheOrderEachDepartmentMultipliesThem) {
  const Computed run = computeStore1([](MarketState&) {});
  using E = DemandEffect;
  const std::vector<std::vector<E>> order = {
      {E::kPromotions, E::kSaleItems, E::kSatisfaction, E::kSaleItemsMix, E::kAdvertising,
       E::kPrice},
      {E::kDept2Staff, E::kPromotions, E::kAdvertising, E::kPrice, E::kSaleItems, E::kSatisfaction,
       E::kSaleItemsMix},
      {E::kPromotions, E::kSaleItemsMix, E::kSatisfaction, E::kSaleItems, E::kAdvertising,
       E::kPrice},
      {E::kPrice, E::kAdvertising, E::kSaleItems, E::kSatisfaction, E::kPromotions,
       E::kSaleItemsMix},
  };
  for (int d = 1; d <= 4; ++d) {
    const DepartmentWorkingValues& v = run.values.stores[1].departments[d];
    // Seven effects for department 2, which alone has the staff effect, and six for the others. A
    // wrong count stops the test here, before the loop could index past the end of the expected
    // row.
    ASSERT_EQ(v.effectCount, static_cast<int>(order[d - 1].size())) << "department " << d;
    for (int i = 0; i < v.effectCount; ++i) {
      EXPECT_EQ(v.effects[static_cast<std::size_t>(i)].effect, order[d - 1][i])
          << "department " << d << " effect " << i;
    }
    // Department 3 has the flag set even here, with 100000 ordered against a demand of 6000, so
    // the flag alone does not tell of a small order.
    EXPECT_EQ(v.thinStockCut, d == 3);
  }
}

// Sends each department of one store down a different path, so that a single computation covers a
// stock-out, excess stock, thin stock and a demand held at zero.
TEST(WorkingValues, TheStockStepsAreTheRecordsOwnFigures) {
  const Computed run = computeStore1([](MarketState& m) {
    DecisionRecord& dec = m.submittedDecisions[1];
    dec.goodsOrdered[1] = 1000;   // demand 2000: a stock-out
    dec.goodsOrdered[2] = 10000;  // demand 4000: excess stock above the threshold
    m.factors[72] = r6(0.125), m.factors[73] = 1000, m.factors[74] = r6(0.5);
    m.factors[75] = r6(0.875);
    dec.goodsOrdered[3] = 6200;  // demand 6000: thin stock
    // The headroom is 6200 - 6000 = 200, which is 300 short of 500. Half of that shortfall, 150,
    // comes off the demand: 6000 - 150 = 5850, as checked below.
    m.factors[85] = 500, m.factors[86] = r6(0.5);
    // Department 4 so dear that its price effect turns negative: no demand at all.
    dec.marginPercent[4] = 90;
    // A margin of 90 percent is an index of 1 / (1 - 0.9) = 10. Against an index of 2 the gap is
    // (2 - 10) / 2 = -4, and -4 x 0.5 takes 2 off 1, which turns the effect negative.
    m.factors[92] = r6(0.5);
  });
  const StoreDetailRecord& r = run.m.storeRecords[1];
  const StoreWorkingValues& sv = run.values.stores[1];
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE(d);
    const DepartmentWorkingValues& v = sv.departments[d];
    EXPECT_EQ(v.stockOuts, r.deptStockOuts[d]);
    EXPECT_EQ(v.goodsAvailable, r.goodsAvailable[d]);
    EXPECT_EQ(v.costOfGoods, r.deptCostOfGoods[d]);
    EXPECT_EQ(v.grossMargin, r.deptGrossMargin[d]);
    EXPECT_EQ(v.saleItemsMarkdown, r.deptSaleItemsCost[d]);
    // The record has one figure for both losses; the working values keep them apart, so only their
    // sum can be compared.
    EXPECT_EQ(v.shrinkage + v.excessMarkdown, r.deptMarketingLoss[d]);
    EXPECT_EQ(v.markupIndex, run.w.markupIndex[d][1]);
    EXPECT_EQ(v.avgMarkup, run.m.currentMarket.avgMarkup[d]);
    EXPECT_NEAR(sumOfReasons(salesAccount(v)).toDouble(), r.deptSales[d].toDouble(), 1e-6);
  }
  EXPECT_EQ(sv.departments[1].stockOuts, 1000);
  // The 1000 of demand that could not be served counts as lost sales, hence the negative sign.
  EXPECT_EQ(salesAccount(sv.departments[1]).stockOuts, 0 - 1000 * sv.departments[1].salesFactor);
  EXPECT_GT(sv.departments[2].excessMarkdown, 0);
  EXPECT_GT(sv.departments[2].shrinkage, 0);
  EXPECT_EQ(sv.departments[3].stockHeadroom, 200);
  EXPECT_EQ(sv.departments[3].demandAfterThinStock, 5850);
  EXPECT_EQ(salesAccount(sv.departments[3]).thinStock, -150 * sv.departments[3].salesFactor);
  EXPECT_EQ(sv.departments[4].demand, 0);
  // The effects alone would bring department 4 below zero. This positive entry makes up the
  // difference, so that the reasons still add up to sales of zero.
  EXPECT_GT(salesAccount(sv.departments[4]).noNegativeDemand, 0);
}

TEST(WorkingValues, StaffingInterestAndTheEmergencyLoanAreTheEnginesFigures) {
  const Computed run = computeStore1([](MarketState& m) {
    StoreDetailRecord& r = m.storeRecords[1];
    r.staffDepts134 = 2;  // far too few: overtime and an overload
    r.staffDept2 = 1;
    r.cash = 100;  // and no cash for the goods: an emergency loan
    r.notesPayable = 1000;
    r.netWorthToFixedAssets = r6(0.5);  // a weak ratio: the F133 rate
  });
  const StoreDetailRecord& r = run.m.storeRecords[1];
  const StoreWorkingValues& sv = run.values.stores[1];
  EXPECT_EQ(sv.overtimeDepts134, r.overtimeDepts134);
  EXPECT_GT(sv.overtimeDepts134, 0);
  EXPECT_EQ(sv.overtimeDept2, r.overtimeDept2);
  EXPECT_GT(sv.overtimeDept2, 0);
  // The overload is the hours needed beyond the staff's capacity.
  EXPECT_EQ(sv.hoursOverloadDepts134, r.hoursNeededDepts134 - r.capacityHoursDepts134);
  // The engine overwrites this record field. Before the computation it holds the satisfaction that
  // acts on this period's demand, afterwards the one for the next period, so the two are captured
  // separately.
  EXPECT_EQ(sv.satisfactionNextPeriod, r.satisfactionDepts134);
  EXPECT_EQ(sv.interestRate, run.m.factors[133]);
  EXPECT_EQ(sv.fixedLiabilities, r.fixedLiabilities);
  EXPECT_EQ(sv.fixedLiabilityRate, run.m.factors[132]);
  EXPECT_EQ(sv.notesPayable * sv.interestRate + sv.fixedLiabilities * sv.fixedLiabilityRate,
            sv.interestBeforeEmergency);
  // Compared with the number set up above and not with the record: this is the ratio by which the
  // interest rate was chosen.
  EXPECT_EQ(sv.netWorthToFixedAssets, r6(0.5));
  EXPECT_EQ(sv.emergencyLoan, r.emergencyLoan);
  EXPECT_GT(sv.emergencyLoan, 0);
  EXPECT_EQ(sv.emergencyCharge, r.emergencyLoan * run.m.factors[134]);
  // The interest paid is built in two parts, the interest on notes and fixed liabilities and then
  // the charge on the emergency loan. The captured parts must add up to the record's figure
  // exactly.
  EXPECT_EQ(sv.interestBeforeEmergency + sv.emergencyCharge, r.interestPaid);
  EXPECT_EQ(sv.interestPaid, r.interestPaid);
  EXPECT_EQ(sv.netProfit, r.netProfit);
  EXPECT_EQ(sv.netWorth, r.netWorth);
  EXPECT_EQ(sv.cash, r.cash);

  // A store that kept up: no overload this period, whatever the record keeps from before.
  const Computed calm = computeStore1([](MarketState& m) {
    // A mark that no computation here would produce. The engine leaves the record's old overload
    // standing when there is none this period, so an explanation has to take the overload from the
    // working values.
    m.storeRecords[1].hoursOverloadDepts134 = 77;
    m.storeRecords[1].staffDepts134 = 20;
    for (int d = 1; d <= 4; ++d) m.submittedDecisions[1].goodsOrdered[d] = 4000;
  });
  EXPECT_EQ(calm.m.storeRecords[1].hoursOverloadDepts134, 77);
  EXPECT_EQ(calm.values.stores[1].hoursOverloadDepts134, 0);
  EXPECT_EQ(calm.values.stores[1].emergencyLoan, 0);
}

}  // namespace
}  // namespace blax

namespace blax {
namespace {

// The rows carry neither the period nor the store count, so the caller passes both back in. The
// result must equal the original exactly, for two to four stores.
TEST(WorkingValueRows, GiveBackTheSameValues) {
  std::mt19937 rng(5);
  for (int storeCount = 2; storeCount <= 4; ++storeCount) {
    SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), storeCount);
    for (int period = 1; period <= 6; ++period) {
      for (int s = 1; s <= storeCount; ++s) drawDecisions(sim.market.workingDecisions[s], rng);
      playPeriod(sim);
      const WorkingValues& values = *sim.session.lastComputation;
      const std::vector<WorkingValueRow> rows = workingValueRows(values);
      EXPECT_EQ(workingValuesFromRows(values.period, storeCount, rows), values);
      // In any order, and with names of a later program among them.
      std::vector<WorkingValueRow> shuffled = rows;
      std::shuffle(shuffled.begin(), shuffled.end(), rng);
      // The reader finds values by name and passes over a name it does not know, so this extra row
      // must not change the result.
      shuffled.push_back({1, 2, "aValueOfALaterVersion", 7});
      EXPECT_EQ(workingValuesFromRows(values.period, storeCount, shuffled), values);
    }
  }
}

// One bad value makes the whole result empty instead of leaving a gap or a default in it. The
// intact rows are read first, so each refusal below can only come from the value put in.
TEST(WorkingValueRows, ADamagedValueGivesNone) {
  const WorkingValues values =
      *startSimulatedMarket(testing::shippedFactors(), 2).session.lastComputation;
  const std::vector<WorkingValueRow> rows = workingValueRows(values);
  ASSERT_TRUE(workingValuesFromRows(1, 2, rows));
  struct Case {
    const char* name;
    double value;
  };
  // Too large for its field, not a whole number, a flag other than 0 or 1, not a number, infinite,
  // and finite but beyond the range of a Real6.
  for (const Case& c :
       {Case{"staffDept2", 300}, Case{"staffDept2", 2.5}, Case{"thinStockCut", 2},
        Case{"cash", std::nan("")}, Case{"cash", HUGE_VAL}, Case{"netWorth", 1e300}}) {
    std::vector<WorkingValueRow> damaged = rows;
    for (WorkingValueRow& r : damaged) {
      // Changes the value in every row of that name, whatever its store or department.
      if (r.name == c.name) r.value = c.value;
    }
    EXPECT_FALSE(workingValuesFromRows(1, 2, damaged)) << c.name << " " << c.value;
  }
}

}  // namespace
}  // namespace blax
