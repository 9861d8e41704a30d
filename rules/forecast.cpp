/*
 * Forecasts one period by running the engine on a copy of the market, with the store's working
 * decisions set against the rivals' last computed ones.
 */
#include "rules/forecast.h"

#include "engine/engine.h"

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

std::optional<Forecast> forecastPeriod(const MarketState& market, const SessionState& session,
                                       int store) {
  if (session.gameFinished || store < 1 || store > session.storeCount) return std::nullopt;
  const int areaIndex = session.areaIndex();
  if (areaIndex < 0 || areaIndex > 6) return std::nullopt;

  std::optional<Forecast> forecast(std::in_place);
  // A reference into the result, so the engine writes straight into what is returned.
  MarketState& copy = forecast->market;
  copy = market;
  // What every store's commit would do to the copy.
  for (int s = 1; s <= session.storeCount; ++s) {
    copy.submittedDecisions[s] =
        s == store ? market.workingDecisions[s] : session.computedDecisions[s];
    // Marks every store as submitted for the period about to be computed.
    copy.storeRecords[s].submittedPeriod = session.currentPeriod;
  }
  runEngineComputation(copy, session.storeCount, session.currentPeriod, areaIndex, {},
                       &forecast->values);
  return forecast;
}

}  // namespace blax
