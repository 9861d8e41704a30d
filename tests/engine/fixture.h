#pragma once
// A small market for the engine tests: round factors that make every response effect 1,
// no shrinkage and no markdown, so that a test changes only the factors it is about.

#include "records/market_state.h"
#include "records/real6.h"

namespace blax::test {

inline Real6 r6(double v) { return Real6::fromDouble(v); }

inline FactorTable neutralFactors() {
  FactorTable F;
  auto set = [&](int n, double v) { F[n] = r6(v); };
  // Markup index 100 / (100 - margin): margin 50 gives 2, margin 75 gives 4.
  set(1, 100);
  for (int k = 2; k <= 5; ++k) set(k, 100);
  set(6, 0);
  for (int k = 7; k <= 10; ++k) set(k, 0.25);  // price level = mean of the four averages
  set(11, 0), set(12, 1), set(13, 1000), set(14, 1), set(15, 0), set(16, 0), set(17, 1);
  set(18, 1), set(19, 0), set(20, 0);                                          // price, dept 1
  set(21, 0), set(22, 1), set(25, 1e9), set(26, 1), set(29, 1);                // advertising
  set(30, 1), set(31, 0), set(32, 1), set(33, 1);                              // sale items, dept 1
  set(34, 100), set(35, 1), set(36, 0), set(37, 200), set(38, 1), set(40, 1);  // mix
  set(42, 0), set(43, 1), set(44, 1), set(47, 100), set(48, 1);                // promotions
  set(49, 0), set(50, 1e9), set(51, 0), set(52, 1);                            // stock, dept 1
  set(53, 1), set(54, 1), set(55, 0), set(56, 0);                              // price, dept 2
  set(57, 1), set(58, 1), set(59, 5), set(60, 1), set(61, 1), set(62, 1);
  set(63, 1), set(64, 100), set(65, 1e9), set(66, 1), set(67, 2e9), set(71, 1);
  set(72, 0), set(73, 1e9), set(74, 0), set(75, 1);  // stock, dept 2
  set(76, 1), set(77, 1), set(78, 0), set(79, 0);    // price, dept 3
  set(80, 5), set(81, 1), set(82, 0), set(83, 1), set(84, 0);
  set(85, -1e9), set(86, 0);                         // thin stock
  set(87, 0), set(88, 1e9), set(89, 0), set(90, 1);  // stock, dept 3
  set(91, 1), set(92, 0);                            // price, dept 4
  set(93, 1), set(94, 1), set(95, 1), set(96, 5), set(97, 1), set(98, 1);
  set(99, 0), set(100, 1e9), set(101, 0), set(102, 1);  // stock, dept 4
  // F103..F109 (sale-item markdown) stay 0.
  set(110, 1000), set(111, 100);
  set(112, 500), set(113, 0.25), set(114, 0.25), set(115, 0.25), set(116, 0), set(117, 100);
  set(118, 10), set(119, 5), set(120, 1000), set(121, 1), set(122, 0.0001), set(123, 0.75);
  set(124, 0.25), set(125, 100), set(126, 10), set(127, 15);
  set(128, 0.01), set(129, 0.02), set(130, 1), set(131, 0.01), set(132, 0.02), set(133, 0.03),
      set(134, 0.125), set(135, 0.1), set(136, 0.05);
  set(160, 10000), set(161, 20000), set(162, 30000), set(163, 40000);
  return F;
}

// storeCount stores with equal shares, margin 50 everywhere, full satisfaction, goods
// ordered 4000 per department and no other decision.
inline MarketState makeMarket(int storeCount) {
  MarketState m;
  m.factors = neutralFactors();
  for (int s = 1; s <= storeCount; ++s) {
    StoreDetailRecord& r = m.storeRecords[s];
    r.storeNumber = static_cast<std::uint8_t>(s);
    r.marketShare = Real6(1) / storeCount;
    r.satisfactionDepts134 = 1;
    r.staffDepts134 = 10;
    r.staffDept2 = 5;
    r.cash = 50000;
    r.fixturesEquipment = 20000;
    r.netWorthToFixedAssets = 2;
    DecisionRecord& dec = m.submittedDecisions[s];
    dec.storeNumber = static_cast<std::uint8_t>(s);
    for (int d = 1; d <= 4; ++d) {
      dec.marginPercent[d] = 50;
      dec.goodsOrdered[d] = 4000;
    }
  }
  return m;
}

}  // namespace blax::test
