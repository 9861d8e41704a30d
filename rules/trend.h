#pragma once
// The up/down marks of the main screen: for each store, the four measures of the last
// computed period (total sales, gross margin, net profit, net worth) as they stood when the
// store committed, and whether the newest period beat them.

#include <cstdint>

#include "records/market_state.h"
#include "records/one_based.h"
#include "records/real6.h"

namespace blax {

// Measure numbers, 1..4, in the order the main screen shows them.
inline constexpr int kTrendTotalSales = 1;
inline constexpr int kTrendGrossMargin = 2;
inline constexpr int kTrendNetProfit = 3;
inline constexpr int kTrendNetWorth = 4;

// Code page 437 characters of the indicators.
inline constexpr char kTrendUp = 24;
inline constexpr char kTrendDown = 25;
inline constexpr char kTrendEqual = '=';

struct TrendState {
  OneBased<OneBased<Real6, 4>, 4> trendSnapshot{};  // [store][measure]
  OneBased<OneBased<char, 4>, 4> trendIndicator{};  // [store][measure]
};

// The four measures of a store record, in measure order.
OneBased<Real6, 4> trendMeasures(const StoreDetailRecord& store);

// At the store-end key, before the decisions are copied: remember the last computed
// period's figures of `store` (1..4).
void takeTrendSnapshot(const MarketState& market, TrendState& trend, int store);

// After `store` has been computed: up where the new figure is greater than the snapshot,
// down otherwise (an unchanged figure shows down). The snapshot is kept.
void setTrendIndicators(const MarketState& market, TrendState& trend, int store);

// At market load: every indicator '=' and every snapshot the store's current figures.
void initTrendIndicators(const MarketState& market, TrendState& trend, int storeCount);

}  // namespace blax
