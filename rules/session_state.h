#pragma once
// The run state of one session of the game: which market is played, which store is
// selected, the period, the stores' commits, managers and trend marks, the run's start
// stamp, and what the display can do. It lives for one run of the program and is never
// saved; the market itself is MarketState, which the filebase keeps.

#include <cstdint>
#include <optional>
#include <string>

#include "records/one_based.h"
#include "records/records.h"
#include "records/working_values.h"
#include "rules/trend.h"

namespace blax {

struct SessionState {
  char areaLetter = 'A';
  std::int16_t storeCount = 0;
  std::uint8_t currentStore = 0;  // 0 = no store selected
  std::uint8_t currentPeriod = 0;
  std::uint8_t gameLength = 0;
  bool gameFinished = false;
  bool continuingMarket = false;
  OneBased<bool, 4> decisionsSubmitted{};
  OneBased<std::string, 4> managerName{};  // each padded with blanks to 16 characters
  TrendState trend;
  // The engine's working values of the market's last computed period, when known: kept by
  // this run's computations, or read back from the market's journal.
  std::optional<WorkingValues> lastComputation;
  // The decisions that computation read, store by store: a forecast keeps every rival at
  // them. A continued market starts with the decisions it was saved with.
  OneBased<DecisionRecord, 4> computedDecisions{};
  // The start-up stamp (YYMMDD, hhmm) that new markets and period ends write to the
  // activity summaries: one moment for the whole run.
  std::string startDate;
  std::string startTime;
  bool monochrome = false;
  bool pictureShown = false;  // the title picture reached the screen: graphics work
  std::int16_t savedTextMode = 3;
  bool clockStarted = false;

  int areaIndex() const { return areaLetter - 'A'; }
};

}  // namespace blax
