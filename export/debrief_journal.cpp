// The debrief of a market as the journal holds it.

#include <fstream>

#include "export/debrief.h"
#include "export/journal_export.h"
#include "journal/snapshot.h"

namespace blax {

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
    // Any other kind of computation keeps its results, but its decisions are marked unknown and
    // decisionsPage leaves its row out.
    p.decisionsKnown = c.kind == "period";
    // Bounded by both counts: a state with fewer stores than the market leaves the remaining
    // records at their defaults.
    for (int s = 1; s <= d.storeCount && s <= c.state.storeCount; ++s) {
      p.results[s] = storeRecordOf(c.state, s);
      p.decisions[s] = submittedDecisionsOf(c.state, s);
    }
    d.periods.push_back(p);
  }
  // Taken from the last computation of the line; a market with none counts as unfinished.
  d.finished = !area.line.empty() && area.line.back().gameFinished;
  return d;
}

bool oneMarketOnly(const std::vector<AreaExport>& areas, std::string& error) {
  if (areas.size() == 1) return true;
  std::string letters;
  for (const AreaExport& a : areas) {
    letters += (letters.empty() ? "" : ", ") + std::string(1, a.market.areaLetter);
  }
  error = "the journal holds markets of areas " + letters +
          ": the class report is of one market, chosen with --area X or --market N";
  return false;
}

bool writeDebriefTextFile(const std::string& file, const std::vector<AreaExport>& areas,
                          std::ostream& standardOutput, std::string& error) {
  if (!oneMarketOnly(areas, error)) return false;
  if (file == "-") {
    writeDebriefText(standardOutput, debriefOf(areas[0]));
    // Flushed before the test, since a write error may not show until the buffered text goes out.
    standardOutput.flush();
    if (!standardOutput) error = "standard output cannot be written";
    return static_cast<bool>(standardOutput);
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  writeDebriefText(out, debriefOf(areas[0]));
  // Closing writes out what is still buffered and sets the fail state if that does not work. A
  // file that could not be opened is in that state already, so the one test below covers opening,
  // writing and closing.
  out.close();
  if (!out) error = file + ": cannot be written";
  return static_cast<bool>(out);
}

}  // namespace blax
