/*
 * Copies one area's part of a market state into byte vectors and back. snapshotOf encodes the
 * records one after another, and the accessors find a record again by its position and decode it.
 * loadSnapshot checks all sizes with wellFormed first, then fills the market through those
 * accessors. Stores and history slots count from 1 outside, while positions in the vectors count
 * from 0.
 */
#include "journal/snapshot.h"

#include <span>

#include "records/fatal_error.h"

namespace blax {

namespace {

template <class Record>
void append(std::vector<std::uint8_t>& out, const Record& record) {
  const auto bytes = record.encode();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

template <class Record>
Record recordAt(const std::vector<std::uint8_t>& bytes, int index) {
  // Records lie end to end without separators: index 2 of the 84-byte decision records covers
  // bytes 168 to 251. The bounds are checked first because the fixed-size span does not check them
  // itself.
  const std::size_t at = static_cast<std::size_t>(index) * Record::kSize;
  if (at + Record::kSize > bytes.size()) {
    throw FatalError(kRangeCheck, "journal snapshot too short for its records");
  }
  return Record::decode(
      std::span<const std::uint8_t, Record::kSize>(bytes.data() + at, Record::kSize));
}

// Area index 0 starts at slot 1, index 2 at slot 9 and index 6 at slot 25, with four slots for
// each area even when fewer stores play.
int firstSlot(int areaIndex) { return areaIndex * 4 + 1; }

}  // namespace

AreaSnapshot snapshotOf(const MarketState& market, int areaIndex, int storeCount) {
  AreaSnapshot s;
  s.areaIndex = areaIndex;
  s.storeCount = storeCount;
  append(s.systemLog, market.systemLog);
  for (int k = 1; k <= storeCount; ++k) {
    append(s.activitySummaries,
           market.activitySummaries[static_cast<std::size_t>(firstSlot(areaIndex) + k - 1)]);
    append(s.storeRecords, market.storeRecords[static_cast<std::size_t>(k)]);
    append(s.workingDecisions, market.workingDecisions[static_cast<std::size_t>(k)]);
    append(s.submittedDecisions, market.submittedDecisions[static_cast<std::size_t>(k)]);
  }
  // The history has six slots whatever the store count; entry 0 of the array is not kept.
  for (std::size_t k = 1; k <= 6; ++k) append(s.historyRecords, market.historyRecords[k]);
  return s;
}

bool wellFormed(const AreaSnapshot& s) {
  // The store count is range-checked before n is used in a size, so a negative count fails there.
  const auto n = static_cast<std::size_t>(s.storeCount);
  return s.areaIndex >= 0 && s.areaIndex <= 6 && s.storeCount >= 2 && s.storeCount <= 4 &&
         s.systemLog.size() == SystemLogRecord::kSize &&
         s.activitySummaries.size() == n * ActivitySummaryRecord::kSize &&
         s.storeRecords.size() == n * StoreDetailRecord::kSize &&
         s.workingDecisions.size() == n * DecisionRecord::kSize &&
         s.submittedDecisions.size() == n * DecisionRecord::kSize &&
         s.historyRecords.size() == 6 * HistoryRecord::kSize;
}

void loadSnapshot(const AreaSnapshot& s, MarketState& market) {
  // Checked before the first assignment, so a malformed snapshot leaves the market unchanged.
  if (!wellFormed(s)) throw FatalError(kRangeCheck, "journal snapshot of the wrong size");
  market.systemLog = recordAt<SystemLogRecord>(s.systemLog, 0);
  for (int k = 1; k <= s.storeCount; ++k) {
    const auto store = static_cast<std::size_t>(k);
    market.activitySummaries[static_cast<std::size_t>(firstSlot(s.areaIndex) + k - 1)] =
        summaryOf(s, k);
    market.storeRecords[store] = storeRecordOf(s, k);
    market.workingDecisions[store] = workingDecisionsOf(s, k);
    // Taken from the working copy on purpose of matching a load: the snapshot's own submitted
    // decisions are not used here and are read through submittedDecisionsOf.
    market.submittedDecisions[store] = market.workingDecisions[store];
  }
  for (int k = 1; k <= 6; ++k)
    market.historyRecords[static_cast<std::size_t>(k)] = historyRecordOf(s, k);
  market.currentMarket = market.historyRecords[1];
}

StoreDetailRecord storeRecordOf(const AreaSnapshot& s, int store) {
  return recordAt<StoreDetailRecord>(s.storeRecords, store - 1);
}
DecisionRecord submittedDecisionsOf(const AreaSnapshot& s, int store) {
  return recordAt<DecisionRecord>(s.submittedDecisions, store - 1);
}
DecisionRecord workingDecisionsOf(const AreaSnapshot& s, int store) {
  return recordAt<DecisionRecord>(s.workingDecisions, store - 1);
}
HistoryRecord historyRecordOf(const AreaSnapshot& s, int slot) {
  return recordAt<HistoryRecord>(s.historyRecords, slot - 1);
}
ActivitySummaryRecord summaryOf(const AreaSnapshot& s, int store) {
  return recordAt<ActivitySummaryRecord>(s.activitySummaries, store - 1);
}

}  // namespace blax
