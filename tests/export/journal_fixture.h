#pragma once
// Journals of markets played without a screen, for the export tests: a market of any area
// started and played through the turn rules with a blaxsim decisions file, the journal told
// of every turn.

#include <filesystem>
#include <string>
#include <vector>

#include "export/decisions_csv.h"
#include "journal/journal.h"

namespace blax::testing {

struct PlayedMarket {
  char area = 'A';
  std::vector<std::string> managers;  // one per store
  int periods = 1;
  std::vector<DecisionChange> changes;
  // As the session's clock stamps them: YYMMDD (a day, month and year that all differ), and
  // "HHMM" or " HMM".
  std::string startDate = "270104";
  std::string startTime = " 905";
  bool saved = true;  // false: the session ends answered N at the save question
  // Periods of an earlier game the area held, played with the same decisions without the
  // journal, that the market is started over (as the game replaces a market of the
  // filebase).
  int earlierPeriods = 0;
};

// Plays the market into the journal and saves the session; returns each computation's store
// records as blaxsim writes them (its results CSV).
std::string playIntoJournal(MarketJournal& journal, const FactorTable& factors,
                            const PlayedMarket& market);

}  // namespace blax::testing
