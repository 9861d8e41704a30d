#include "game/period_end.h"

#include <cctype>

#include "engine/engine.h"
#include "records/fatal_error.h"

namespace blax {

namespace {

// The area picks the activity summary slots written below; an area outside A..G would
// write past them.
int areaIndexOf(const SessionState& session) {
  const int index = std::toupper(static_cast<unsigned char>(session.areaLetter)) - 'A';
  if (index < 0 || index > 6) throw FatalError(kRangeCheck, "market area out of range");
  return index;
}

// With a trend state each store's indicators are set right after the store is computed.
void runComputationChain(MarketState& market, const SessionState& session, TrendState* trend) {
  AfterStoreHook afterStore;
  if (trend != nullptr) afterStore = [&](int s) { setTrendIndicators(market, *trend, s); };
  runEngineComputation(market, session.storeCount, session.currentPeriod, areaIndexOf(session),
                       afterStore);
}

}  // namespace

void runPeriodEnd(MarketState& market, SessionState& session, TrendState& trend,
                  std::string_view startDate, std::string_view startTime) {
  runComputationChain(market, session, &trend);

  const int firstSlot = areaIndexOf(session) * 4 + 1;
  for (int s = 1; s <= session.storeCount; ++s) {
    ActivitySummaryRecord& slot = market.activitySummaries[firstSlot + s - 1];
    slot.periodsFinished = session.currentPeriod;
    slot.netWorth = market.storeRecords[s].netWorth;
    slot.lastPlayedDate.assign(startDate);
    slot.lastPlayedTime.assign(startTime);
  }
  for (int s = 1; s <= session.storeCount; ++s) session.decisionsSubmitted[s] = false;
}

void runInitialComputation(MarketState& market, const SessionState& session) {
  runComputationChain(market, session, nullptr);
}

}  // namespace blax
