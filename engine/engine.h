#pragma once
// The period computation of one market area: pure functions over the market state, with no
// I/O, no screen and no randomness. The same records, decisions and factors always give the
// same results.

#include <functional>

#include "records/market_state.h"
#include "records/one_based.h"
#include "records/real6.h"
#include "records/working_values.h"

namespace blax {

// Working values that live only for one computation, and the per-store working values the
// steps hand on to each other. Nothing in here is carried from one computation to the next:
// computeMarketDemand sets the market part, computeDepartmentSales the store part.
struct EngineWork {
  // Stores 1..storeCount take part; set by computeMarketDemand.
  int storeCount = 0;

  // storeMarkupIndexes: markupIndex[d][s], department d = 1..4, store s = 1..4. Columns of
  // stores above storeCount are neither written nor read.
  OneBased<OneBased<Real6, 4>, 4> markupIndex{};

  // Working values of the store being computed.
  OneBased<Real6, 4> priceEffect{};
  OneBased<Real6, 4> saleItemsEffect{};
  Real6 advertisingEffect{};
  Real6 promotionsEffect{};
  Real6 saleItemsMixEffect{};
  Real6 dept2StaffLoad{};
  Real6 dept3StockHeadroom{};
  Real6 staffAndFixedCash{};

  // Where the steps keep their working values as they form them; nullptr keeps none.
  // Keeping them changes no result.
  WorkingValues* capture = nullptr;
};

// One computation = computeMarketDemand, then computeStoreResults for s = 1..storeCount, then
// computeMarketTotals. Each works on MarketState in place.
void computeMarketDemand(MarketState& m, int storeCount, EngineWork& w);

// Department sales, sale-item markdown and totals, staffing and expenses, cash and balance
// sheet, statement percentages, in that order, for one store.
void computeStoreResults(MarketState& m, int store, EngineWork& w);

// Market totals and shares; also writes periodNumber into currentMarket and moves the
// history one slot back with currentMarket in slot 1.
void computeMarketTotals(MarketState& m, int storeCount, int currentPeriod, int areaIndex,
                         EngineWork& w);

// Called right after a store's results are computed, before the next store: the period end
// sets the store's trend indicators there.
using AfterStoreHook = std::function<void(int store)>;

// The whole chain, the one that every computation runs (the period end, a new market's
// opening computation, a forecast, blaxsim, the tests): computeMarketDemand, then for
// s = 1..storeCount computeStoreResults and afterStore(s), then computeMarketTotals. With
// `capture`, it also receives the computation's working values (and nothing of an earlier
// one); the market's figures are the same bit for bit either way.
void runEngineComputation(MarketState& m, int storeCount, int currentPeriod, int areaIndex,
                          const AfterStoreHook& afterStore = {}, WorkingValues* capture = nullptr);

}  // namespace blax
