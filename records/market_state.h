#pragma once
// The records of the market being played, held for the whole run; the filebase fills and
// saves them and every other part of the program works on them in place.

#include "records/one_based.h"
#include "records/records.h"

namespace blax {

struct MarketState {
  FactorTable factors;
  SystemLogRecord systemLog;
  // All seven areas; the slots of area index a are 4a + 1 .. 4a + 4.
  OneBased<ActivitySummaryRecord, 28> activitySummaries;
  // Stores 1..storeCount of the area being played.
  OneBased<StoreDetailRecord, 4> storeRecords;
  // What the engine reads: the decisions committed with F10.
  OneBased<DecisionRecord, 4> submittedDecisions;
  // What the decision form edits and the save writes.
  OneBased<DecisionRecord, 4> workingDecisions;
  // Slot 1 is the latest completed period, slot 6 the oldest.
  OneBased<HistoryRecord, 6> historyRecords;
  // The period being computed.
  HistoryRecord currentMarket;

  friend bool operator==(const MarketState&, const MarketState&) = default;
};

// Moves the history one slot back at the end of a period: slot 6 is dropped, slot k + 1
// takes slot k with its record number one higher, and slot 1 takes currentMarket with the
// record number of the area's first history record (areaIndex 0..6 for A..G).
void shiftHistory(MarketState& market, int areaIndex);

}  // namespace blax
