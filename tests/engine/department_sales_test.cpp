#include "engine/department_sales.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/market_demand.h"
#include "engine/staff_count.h"
#include "tests/engine/fixture.h"

namespace blax {
namespace {

using test::makeMarket;
using test::r6;

// Runs the market step and the department step of store s.
EngineWork departments(MarketState& m, int storeCount, int s) {
  EngineWork w;
  computeMarketDemand(m, storeCount, w);
  computeDepartmentSales(m, s, w);
  return w;
}

TEST(DepartmentSales, WorkedExampleOfDepartmentOneThroughTheStockStep) {
  // Store 1 at margin 60 (markup index 100 / 40 = 2.5) against store 2 at 50 (index 2):
  // average 2.25, gap 2.25 - 2.5 = -0.25, so the dearer store's slope F19 applies:
  //   price effect = 0.25 x (-0.5) + 1 = 0.875.
  // Base demand with potential 10000, share 0.5, two stores:
  //   (10000 x 0.2 + 0.5 x 2 x 0.2 x 10000) / 2 = 2000; demand D = 2000 x 0.875 = 1750.
  // Stock step with S = 0.125, T = 1000, R = 0.5, V = 4, ordered 3000, opening 500:
  //   A = 3500; M = 437.5; A = 3062.5 > D, so no stock-out; I = 3062.5 - 1750 = 1312.5;
  //   I > T: M = 312.5 x 0.5 = 156.25; I = 1156.25; M = 156.25 + 3062.5 / 4 x 0.125
  //   = 156.25 + 95.703125 = 251.953125.
  //   sales = 1750 x (2.5 x 0.011 + 1) = 1798.125; cost of goods = 1750 + M = 2001.953125.
  MarketState m = makeMarket(2);
  m.factors[19] = r6(-0.5);
  m.factors[49] = r6(0.125), m.factors[50] = 1000, m.factors[51] = r6(0.5), m.factors[52] = 4;
  m.submittedDecisions[1].marginPercent[1] = 60;
  m.submittedDecisions[1].goodsOrdered[1] = 3000;
  m.storeRecords[1].inventory[1] = 500;

  const EngineWork w = departments(m, 2, 1);
  const StoreDetailRecord& r = m.storeRecords[1];
  EXPECT_EQ(r.deptMarkupGap[1], r6(0.25));
  EXPECT_EQ(w.priceEffect[1], r6(0.875));
  EXPECT_EQ(r.goodsAvailable[1], r6(3062.5));
  EXPECT_EQ(r.deptStockOuts[1], 0);
  EXPECT_EQ(r.inventory[1], r6(1156.25));
  EXPECT_EQ(r.deptMarketingLoss[1], r6(251.953125));
  EXPECT_EQ(r.deptCostOfGoods[1], r6(2001.953125));
  EXPECT_NEAR(r.deptSales[1].toDouble(), 1798.125, 1e-6);
}

TEST(DepartmentSales, BaseDemandScalesWithLastShare) {
  // A store that held the whole market of three gets (1 + 3) x 0.1 x potential.
  MarketState m = makeMarket(3);
  m.storeRecords[2].marketShare = 1;
  m.submittedDecisions[2].goodsOrdered[1] = 100000;
  departments(m, 3, 2);
  EXPECT_EQ(m.storeRecords[2].deptCostOfGoods[1], 4000);
}

TEST(DepartmentSales, StockStepBoundaries) {
  struct Case {
    const char* name;
    int dept;
    double ordered, opening, shrink, threshold;
    double available, stockOuts, closing, loss, costOfGoods;
  } cases[] = {
      // Base demand is 2000, 4000, 6000, 8000 for departments 1..4.
      // Goods exactly equal to demand: the shortage branch, with nothing short.
      {"equal d1", 1, 1500, 500, 0, 1e9, 2000, 0, 0, 0, 2000},
      {"equal d2", 2, 3500, 500, 0, 1e9, 4000, 0, 0, 0, 4000},
      {"equal d3", 3, 5500, 500, 0, 1e9, 6000, 0, 0, 0, 6000},
      {"equal d4", 4, 7500, 500, 0, 1e9, 8000, 0, 0, 0, 8000},
      // Closing stock exactly at the threshold: no markdown, the loss is the shrinkage.
      {"at threshold", 1, 3600, 400, 0.125, 1500, 3500, 0, 1500, 500, 2500},
      // Short of goods: what is there is sold.
      {"short d4", 4, 5000, 0, 0.25, 1e9, 3750, 4250, 0, 1250, 5000},
      // Department 3 takes shrinkage and its add-back on the demand, not the goods.
      {"d3 shrink on demand", 3, 10000, 0, 0.125, 1e9, 9250, 0, 3250, 750, 6750},
      // M = (3250 - 3000) x 0.5 = 125; I = 3125; M = 125 + 6000 / 4 x 0.125 = 312.5.
      {"d3 markdown", 3, 10000, 0, 0.125, 3000, 9250, 0, 3125, 312.5, 6312.5},
      // M = (3250 - 3000) x 0.5 = 125; I = 3125; M = 125 + 5250 / 4 x 0.125 = 289.0625.
      {"d1 markdown", 1, 6000, 0, 0.125, 3000, 5250, 0, 3125, 289.0625, 2289.0625},
  };
  for (const Case& c : cases) {
    MarketState m = makeMarket(2);
    const int base = c.dept == 1 ? 49 : c.dept == 2 ? 72 : c.dept == 3 ? 87 : 99;
    m.factors[base] = r6(c.shrink);
    m.factors[base + 1] = r6(c.threshold);
    m.factors[base + 2] = r6(0.5);
    m.factors[base + 3] = 4;
    m.submittedDecisions[1].goodsOrdered[c.dept] = r6(c.ordered);
    m.storeRecords[1].inventory[c.dept] = r6(c.opening);
    departments(m, 2, 1);
    const StoreDetailRecord& r = m.storeRecords[1];
    const int d = c.dept;
    EXPECT_EQ(r.goodsAvailable[d], r6(c.available)) << c.name;
    EXPECT_EQ(r.deptStockOuts[d], r6(c.stockOuts)) << c.name;
    EXPECT_EQ(r.inventory[d], r6(c.closing)) << c.name;
    EXPECT_EQ(r.deptMarketingLoss[d], r6(c.loss)) << c.name;
    EXPECT_EQ(r.deptCostOfGoods[d], r6(c.costOfGoods)) << c.name;
    const Real6 sold = r.deptCostOfGoods[d] - r.deptMarketingLoss[d];
    EXPECT_EQ(r.deptSales[d], sold * (Real6(2) * 0.011_r6 + 1)) << c.name;
  }
}

TEST(DepartmentSales, ZeroPotentialSellsNothingAndKeepsTheGoods) {
  MarketState m = makeMarket(2);
  for (int k = 160; k <= 163; ++k) m.factors[k] = 0;
  m.factors[63] = r6(0.5);
  m.factors[50] = 3000, m.factors[51] = r6(0.5);  // department 1 marks down above 3000
  EngineWork w;
  w.dept2StaffLoad = 99;
  computeMarketDemand(m, 2, w);
  computeDepartmentSales(m, 1, w);
  const StoreDetailRecord& r = m.storeRecords[1];
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(r.deptSales[d], 0) << d;
    EXPECT_EQ(r.deptStockOuts[d], 0) << d;
  }
  EXPECT_EQ(r.inventory[2], 4000);
  // 1000 above the threshold, half of it marked down.
  EXPECT_EQ(r.inventory[1], 3500);
  EXPECT_EQ(r.deptMarketingLoss[1], 500);
  // Department 2 without demand: F63, and no load is formed.
  EXPECT_EQ(r.satisfactionDept2, r6(0.5));
  EXPECT_EQ(w.dept2StaffLoad, 99);
}

TEST(DepartmentSales, ThinStockCutsDepartmentThreeDemand) {
  struct Case {
    double cutRate, demand, stockOuts, closing;
  } cases[] = {
      // headroom 1000 - 6000 = -5000; cut (500 + 5000) x rate.
      {2, 0, 0, 1000},       // cut below 0, floored: nothing sold, goods kept
      {0.5, 1000, 2250, 0},  // 6000 - 2750 = 3250 wanted, 1000 there
  };
  for (const Case& c : cases) {
    MarketState m = makeMarket(2);
    m.factors[85] = 500;
    m.factors[86] = r6(c.cutRate);
    m.submittedDecisions[1].goodsOrdered[3] = 1000;
    const EngineWork w = departments(m, 2, 1);
    const StoreDetailRecord& r = m.storeRecords[1];
    EXPECT_EQ(w.dept3StockHeadroom, -5000);
    EXPECT_EQ(r.deptCostOfGoods[3], r6(c.demand)) << c.cutRate;
    EXPECT_EQ(r.deptStockOuts[3], r6(c.stockOuts)) << c.cutRate;
    EXPECT_EQ(r.inventory[3], r6(c.closing)) << c.cutRate;
  }
}

TEST(DepartmentSales, PriceEffectByGapSign) {
  // Store 1 at margin 75 (index 4) is dearer than store 2 at 50 (index 2): average 3, gap
  // -1 for store 1 and +1 for store 2. Store 3 pair at equal margins.
  MarketState m = makeMarket(2);
  FactorTable& F = m.factors;
  F[18] = 1, F[19] = r6(-0.25), F[20] = r6(0.5);
  F[53] = r6(0.9), F[54] = 1, F[55] = r6(0.5), F[56] = r6(0.25);    // q(1) = 1.75
  F[76] = r6(0.8), F[77] = 1, F[78] = r6(0.25), F[79] = r6(0.125);  // q(1) = 1.375
  F[91] = 1, F[92] = r6(0.125);
  for (int d = 1; d <= 4; ++d) m.submittedDecisions[1].marginPercent[d] = 75;

  struct Case {
    int store, dept;
    double effect;
  } cases[] = {
      {1, 1, 0.75},  {2, 1, 1.5},                                  // two slopes on the gap's size
      {1, 2, 0.25},  {2, 2, 1.75},                                 // dearer: 2 - q, and only that
      {1, 3, 0.625}, {2, 3, 1.375}, {1, 4, 0.875}, {2, 4, 1.125},  // one line in the signed gap
  };
  EngineWork w;
  computeMarketDemand(m, 2, w);
  OneBased<OneBased<Real6, 4>, 2> effects;
  for (int s = 1; s <= 2; ++s) {
    computeDepartmentSales(m, s, w);
    for (int d = 1; d <= 4; ++d) {
      effects[s][d] = w.priceEffect[d];
      EXPECT_EQ(m.storeRecords[s].deptMarkupGap[d], 1) << s << " " << d;
    }
  }
  for (const Case& c : cases) {
    EXPECT_EQ(effects[c.store][c.dept], r6(c.effect)) << c.store << " " << c.dept;
  }

  // Equal markup: F53 and F76, and gaps of 0.
  MarketState equal = makeMarket(2);
  equal.factors = F;
  const EngineWork we = departments(equal, 2, 1);
  EXPECT_EQ(we.priceEffect[2], r6(0.9));
  EXPECT_EQ(we.priceEffect[3], r6(0.8));
  for (int d = 1; d <= 4; ++d) EXPECT_EQ(equal.storeRecords[1].deptMarkupGap[d], 0);
}

TEST(DepartmentSales, SaleItemEffects) {
  MarketState m = makeMarket(2);
  FactorTable& F = m.factors;
  F[30] = 1, F[31] = r6(0.125);
  F[57] = 2, F[58] = r6(0.5), F[59] = 5, F[60] = r6(0.625), F[61] = r6(0.75), F[62] = r6(0.875);
  F[80] = 4, F[81] = 1, F[82] = r6(0.25), F[83] = 2, F[84] = r6(0.5);
  F[93] = 2, F[94] = r6(0.5), F[95] = r6(0.75), F[96] = 5, F[97] = r6(0.625), F[98] = r6(0.875);
  struct Case {
    int n;
    double d1, d2, d3, d4;
  } cases[] = {
      {0, 1, 0.5, 1, 0.5},         {2, 1.25, 0.625, 1.5, 0.625},  // at F57 / F93: the next band
      {4, 1.5, 0.625, 2, 0.625},                                  // at F80: still the first piece
      {5, 1.625, 0.75, 2.5, 0.75},                                // at F59 / F96: the equality case
      {6, 1.75, 0.875, 3, 0.875},  {9, 2.125, 0.875, 4.5, 0.875},
  };
  for (const Case& c : cases) {
    for (int d = 1; d <= 4; ++d) m.submittedDecisions[1].saleItems[d] = c.n;
    const EngineWork w = departments(m, 2, 1);
    EXPECT_EQ(w.saleItemsEffect[1], r6(c.d1)) << c.n;
    EXPECT_EQ(w.saleItemsEffect[2], r6(c.d2)) << c.n;
    EXPECT_EQ(w.saleItemsEffect[3], r6(c.d3)) << c.n;
    EXPECT_EQ(w.saleItemsEffect[4], r6(c.d4)) << c.n;
  }
}

TEST(DepartmentSales, SharedEffectBands) {
  MarketState m = makeMarket(2);
  FactorTable& F = m.factors;
  // Advertising: curve below 1000, another up to 5000, flat above.
  F[21] = 1000, F[22] = r6(0.5), F[23] = r6(0.0005), F[24] = 0;
  F[25] = 5000, F[26] = 1, F[27] = r6(0.0001), F[28] = 0, F[29] = r6(1.75);
  // Promotions: flat below 1 %, curve up to 8 %, flat above.
  F[42] = 1, F[43] = r6(0.75), F[44] = 1, F[45] = r6(0.125), F[46] = 0, F[47] = 8, F[48] = r6(2.25);
  // Mix by weighted count: F32 = 2 counts department 2 items twice.
  F[32] = 2, F[34] = 3, F[35] = 1, F[36] = r6(0.125), F[37] = 6, F[38] = r6(1.5), F[39] = r6(0.25),
  F[40] = r6(2.5), F[41] = 0;
  auto effects = [&](double advertising, double promotions, int items) {
    DecisionRecord& dec = m.submittedDecisions[1];
    dec.advertising = r6(advertising);
    dec.promotionsPercent = r6(promotions);
    dec.saleItems[1] = dec.saleItems[2] = static_cast<std::uint8_t>(items);
    return departments(m, 2, 1);
  };
  struct Case {
    double advertising, promotions;
    int items;
    double adEffect, promoEffect, mixEffect;
  } cases[] = {
      {0, 0, 0, 0.5, 0.75, 1},
      {1000, 1, 1, 1.1, 1.125, 1.375},  // at F21 and F42; weighted 3 at F34
      {5000, 8, 2, 1.5, 2, 2.25},       // at F25 and F47; weighted 6 at F37
      {6000, 9, 3, 1.75, 2.25, 2.5},    // above: flat; weighted 9 beyond F37
  };
  for (const Case& c : cases) {
    const EngineWork w = effects(c.advertising, c.promotions, c.items);
    EXPECT_NEAR(w.advertisingEffect.toDouble(), c.adEffect, 1e-9) << c.advertising;
    EXPECT_EQ(w.promotionsEffect, r6(c.promoEffect)) << c.promotions;
    EXPECT_EQ(w.saleItemsMixEffect, r6(c.mixEffect)) << c.items;
  }
  // Promotions below F42 give F43 to every department's demand.
  m.factors = test::neutralFactors();
  m.factors[42] = 2, m.factors[43] = r6(0.5);
  m.submittedDecisions[1] = makeMarket(2).submittedDecisions[1];
  m.submittedDecisions[1].promotionsPercent = 1;
  for (int d = 1; d <= 4; ++d) m.submittedDecisions[1].goodsOrdered[d] = 100000;
  departments(m, 2, 1);
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(m.storeRecords[1].deptCostOfGoods[d], Real6(1000) * d) << d;
  }
}

TEST(DepartmentSales, DepartmentTwoStaffLoadBands) {
  // Base demand of department 2 is 4000; 5 staff x F64 = 100 hours: load 8.
  struct Case {
    double f65, f67;
    double satisfaction;
  } cases[] = {
      {8, 20, 0.95},  // load at F65
      {4, 8, 0.75},   // load at F67: -0.0625 x 8 + 1 + 0.00390625 x 64
      {2, 4, 0.25},   // above F67
  };
  for (const Case& c : cases) {
    MarketState m = makeMarket(2);
    FactorTable& F = m.factors;
    F[65] = r6(c.f65), F[66] = r6(0.95), F[67] = r6(c.f67);
    F[68] = 1, F[69] = r6(-0.0625), F[70] = r6(0.00390625), F[71] = r6(0.25);
    m.submittedDecisions[1].goodsOrdered[2] = 100000;
    const EngineWork w = departments(m, 2, 1);
    EXPECT_EQ(w.dept2StaffLoad, 8);
    EXPECT_EQ(m.storeRecords[1].satisfactionDept2, r6(c.satisfaction)) << c.f65;
    // It acts on department 2's demand in the same period.
    EXPECT_EQ(m.storeRecords[1].deptCostOfGoods[2], Real6(4000) * r6(c.satisfaction));
  }
}

TEST(DepartmentSales, LastPeriodSatisfactionActsOnEveryDepartment) {
  MarketState m = makeMarket(2);
  m.storeRecords[1].satisfactionDepts134 = r6(0.75);
  for (int d = 1; d <= 4; ++d) m.submittedDecisions[1].goodsOrdered[d] = 100000;
  departments(m, 2, 1);
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(m.storeRecords[1].deptCostOfGoods[d], Real6(1500) * d) << d;
  }
}

TEST(DepartmentSales, StaffChangeStopsAtTheByteBounds) {
  struct Case {
    int staff, change, expected;
  } cases[] = {
      {5, 3, 8},     {5, -4, 1},    {5, -5, 1},      {5, -300, 1},
      {250, 4, 254}, {250, 5, 254}, {1, 32767, 254},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        changedStaffCount(static_cast<std::uint8_t>(c.staff), static_cast<std::int16_t>(c.change)),
        c.expected)
        << c.staff << " " << c.change;
  }
  MarketState m = makeMarket(2);
  m.submittedDecisions[1].staffChangeDept2 = -5;
  departments(m, 2, 1);
  EXPECT_EQ(m.storeRecords[1].staffDept2, 1);
  EXPECT_EQ(m.storeRecords[1].advertisingCost, m.submittedDecisions[1].advertising);
}

TEST(DepartmentSales, ProductsAreFormedInTheOrderWritten) {
  // Every factor and share is an odd fraction, so that a product formed in another order (or
  // grouped differently) rounds to a different last bit in some of the draws; the squared
  // terms of the curves dominate them for the same reason. Goods are ample
  // and nothing shrinks, so each department's cost of goods is its demand product itself.
  std::mt19937 rng(4242);
  auto near = [&](double centre) {
    return r6(centre * (1 + std::uniform_real_distribution<double>(-0.1, 0.1)(rng)));
  };
  int differsFromReversed = 0;
  for (int draw = 0; draw < 24; ++draw) {
    MarketState m = makeMarket(3);
    FactorTable& F = m.factors;
    F[18] = near(1), F[19] = near(-0.3), F[20] = near(0.3);
    F[21] = r6(1e9), F[22] = near(0.1), F[23] = near(1e-5), F[24] = near(1e-6);
    F[30] = near(1), F[31] = near(0.03), F[32] = near(1), F[33] = near(1);
    F[35] = near(1), F[36] = near(0.02), F[42] = 0, F[44] = near(0.1), F[45] = near(0.01),
    F[46] = near(0.2);
    F[54] = near(1), F[55] = near(0.2), F[56] = near(0.05);
    F[64] = near(90), F[66] = near(1), F[77] = near(1), F[78] = near(0.2), F[79] = near(0.05);
    F[81] = near(1), F[82] = near(0.04), F[91] = near(1), F[92] = near(0.2);
    for (int k = 160; k <= 163; ++k) F[k] = near(10000);
    DecisionRecord& dec = m.submittedDecisions[2];
    dec.advertising = near(800);
    dec.promotionsPercent = near(2);
    for (int d = 1; d <= 4; ++d) {
      dec.marginPercent[d] = near(40);
      dec.saleItems[d] = static_cast<std::uint8_t>(draw % 4);
      dec.goodsOrdered[d] = r6(1e7);
    }
    m.submittedDecisions[1].marginPercent[2] = near(45);
    StoreDetailRecord& r = m.storeRecords[2];
    r.marketShare = near(0.3);
    r.satisfactionDepts134 = near(0.9);

    const EngineWork w = departments(m, 3, 2);
    const auto& pot = m.currentMarket.potential;
    auto base = [&](int d) { return (pot[d] * 0.2_r6 + r.marketShare * 3 * 0.2_r6 * pot[d]) / 2; };
    const Real6 s134 = r.satisfactionDepts134;
    const Real6 expected[] = {
        base(1) * w.promotionsEffect * w.saleItemsEffect[1] * s134 * w.saleItemsMixEffect *
            w.advertisingEffect * w.priceEffect[1],
        base(2) * r.satisfactionDept2 * w.promotionsEffect * w.advertisingEffect *
            w.priceEffect[2] * w.saleItemsEffect[2] * s134 * w.saleItemsMixEffect,
        base(3) * w.promotionsEffect * w.saleItemsMixEffect * s134 * w.saleItemsEffect[3] *
            w.advertisingEffect * w.priceEffect[3],
        base(4) * w.priceEffect[4] * w.advertisingEffect * w.saleItemsEffect[4] * s134 *
            w.promotionsEffect * w.saleItemsMixEffect,
    };
    for (int d = 1; d <= 4; ++d) {
      EXPECT_EQ(r.deptCostOfGoods[d], expected[d - 1]) << "draw " << draw << " dept " << d;
    }
    // The effects' own curves, as written.
    const Real6 a = dec.advertising, p = dec.promotionsPercent;
    EXPECT_EQ(w.advertisingEffect, a * F[23] + F[22] + a * F[24] * a) << draw;
    EXPECT_EQ(w.promotionsEffect, p * F[45] + F[44] + p * p * F[46]) << draw;
    const Real6 load = w.dept2StaffLoad;
    EXPECT_EQ(load, base(2) / (Real6(r.staffDept2) * F[64])) << draw;
    const Real6 reversed = w.saleItemsMixEffect * w.advertisingEffect * w.priceEffect[1] * s134 *
                           w.saleItemsEffect[1] * w.promotionsEffect * base(1);
    if (reversed != expected[0]) ++differsFromReversed;
  }
  // The draws are fine enough that order shows in the last bit.
  EXPECT_GT(differsFromReversed, 0);
}

}  // namespace
}  // namespace blax
