// The debrief of a market as the journal holds it.

#include "export/debrief.h"
#include "export/journal_export.h"
#include "journal/snapshot.h"

namespace blax {

// Each computation of the line becomes one entry, in the line's order; the ranking and the count
// of played periods rely on the latest being last.
Debrief debriefOf(const AreaExport& area) {
  Debrief d;
  d.areaLetter = area.market.areaLetter;
  d.storeCount = area.market.storeCount;
  d.gameLength = area.market.gameLength;
  d.startDate = area.market.startDate;
  d.startTime = area.market.startTime;
  d.managers = area.market.managers;
  for (const JournalComputation& c : area.line) {
    DebriefPeriod p;
    p.period = c.computation;
    p.decisionsKnown = c.kind == "period";
    // Bounded by both counts: a store that this state does not hold keeps default records.
    for (int s = 1; s <= d.storeCount && s <= c.state.storeCount; ++s) {
      p.results[s] = storeRecordOf(c.state, s);
      p.decisions[s] = submittedDecisionsOf(c.state, s);
    }
    d.periods.push_back(p);
  }
  // The test for an empty line comes first because back() needs an entry.
  d.finished = !area.line.empty() && area.line.back().gameFinished;
  return d;
}

}  // namespace blax
