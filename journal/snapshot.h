#pragma once
// What a save writes for one market area, held as the filebase's own bytes: the system log,
// the area's activity summary slots, store records and decision records of its stores, and
// its six history records. The journal keeps one after every computation; recovery writes
// one back through the filebase's save.

#include <cstdint>
#include <optional>
#include <vector>

#include "records/market_state.h"
#include "records/records.h"

namespace blax {

struct AreaSnapshot {
  int areaIndex = 0;  // 0..6
  int storeCount = 0;
  std::vector<std::uint8_t> systemLog;           // 23 bytes
  std::vector<std::uint8_t> activitySummaries;   // storeCount * 59: the area's slots 1..storeCount
  std::vector<std::uint8_t> storeRecords;        // storeCount * 716
  std::vector<std::uint8_t> workingDecisions;    // storeCount * 84: what the save writes
  std::vector<std::uint8_t> submittedDecisions;  // storeCount * 84: what the engine read
  std::vector<std::uint8_t> historyRecords;      // 6 * 189, slot 1 first

  friend bool operator==(const AreaSnapshot&, const AreaSnapshot&) = default;
};

AreaSnapshot snapshotOf(const MarketState& market, int areaIndex, int storeCount);

// Whether every part has the size its store count asks for (a journal edited by hand may
// hold anything).
bool wellFormed(const AreaSnapshot& snapshot);

// The snapshot's records put into `market` as a load of the area would put them: the area's
// slots, stores 1..storeCount (both decision copies take the working decisions), the history
// and currentMarket := history slot 1; and the system log. Nothing else changes.
void loadSnapshot(const AreaSnapshot& snapshot, MarketState& market);

// The parts decoded, record by record (index from 1).
StoreDetailRecord storeRecordOf(const AreaSnapshot& snapshot, int store);
DecisionRecord submittedDecisionsOf(const AreaSnapshot& snapshot, int store);
DecisionRecord workingDecisionsOf(const AreaSnapshot& snapshot, int store);
HistoryRecord historyRecordOf(const AreaSnapshot& snapshot, int slot);
ActivitySummaryRecord summaryOf(const AreaSnapshot& snapshot, int store);

}  // namespace blax
