/*
 * Plays a market through the turn rules and tells a journal of each step, while gathering the
 * store records as results CSV text. Earlier periods, if asked for, are first played in the same
 * MarketState with no journal; the session is then reset and the market started again over what
 * they left. The journal is handed to the opening, the commits and the period ends, and is told
 * last that the session ended.
 */
#include "tests/export/journal_fixture.h"

#include <sstream>
#include <stdexcept>

#include "export/results_csv.h"
#include "rules/turn.h"

namespace blax::testing {

std::string playIntoJournal(MarketJournal& journal, const FactorTable& factors,
                            const PlayedMarket& played) {
  MarketState m;
  m.factors = factors;
  SessionState s;
  s.startDate = played.startDate;
  s.startTime = played.startTime;
  NewMarket choice;
  choice.areaIndex = played.area - 'A';
  choice.storeCount = static_cast<int>(played.managers.size());
  choice.gameLength = 26;
  for (std::size_t k = 0; k < played.managers.size(); ++k) {
    // Managers count from 1 in the choice: played.managers[0] becomes managerName[1].
    choice.managerName[k + 1] = played.managers[k];
  }
  if (played.earlierPeriods > 0) {
    if (startNewMarket(m, s, choice) != StartResult::kStarted) {
      throw std::runtime_error("the earlier market cannot be started");
    }
    openMarket(m, s);
    for (int p = 1; p <= played.earlierPeriods; ++p) {
      applyPeriodChanges(played.changes, p, m);
      for (int st = 1; st <= s.storeCount; ++st) commitStore(m, s, st);
      endPeriod(m, s);
    }
    // Only the session is cleared; m keeps the earlier game's records, so the next start runs over
    // them.
    s = SessionState{};
    s.startDate = played.startDate;
    s.startTime = played.startTime;
  }
  if (startNewMarket(m, s, choice) != StartResult::kStarted) {
    throw std::runtime_error("the market cannot be started");
  }
  openMarket(m, s, &journal);
  std::ostringstream results;
  writeResultsHeader(results);
  for (int st = 1; st <= s.storeCount; ++st) {
    // The opening records form turn 0, ahead of the played turns.
    writeResultsLine(results, 0, 1, st, m.storeRecords[static_cast<std::size_t>(st)]);
  }
  for (int p = 1; p <= played.periods; ++p) {
    applyPeriodChanges(played.changes, p, m);
    for (int st = 1; st <= s.storeCount; ++st) commitStore(m, s, st, &journal);
    const PeriodEndResult r = endPeriod(m, s, &journal);
    for (int st = 1; st <= s.storeCount; ++st) {
      writeResultsLine(results, p, r.computedPeriod, st,
                       m.storeRecords[static_cast<std::size_t>(st)]);
    }
  }
  journal.onSessionEnded(m, s, played.saved);
  return results.str();
}

}  // namespace blax::testing
