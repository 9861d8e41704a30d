#pragma once
// Periods that a session computed and that never reached the filebase, because the session
// ended without the save question (a closed window, a killed program, a power cut): found at
// start-up, written back as the save would have written them, or given up.

#include <cstdint>
#include <optional>
#include <vector>

#include "filebase/filebase.h"
#include "journal/journal.h"
#include "records/market_state.h"

namespace blax {

struct UnsavedPeriods {
  char areaLetter = 'A';
  int periods = 0;  // period ends computed since the state the session started from
  std::int64_t sessionId = 0;
  std::int64_t computationId = 0;  // the session's latest computation
};

// For each area, in area order: the periods of the area's latest session when it ended
// without the save question, was not answered yet at a start-up, and computed at least one
// period end. Left out when the filebase already holds that market at that period or later
// (the save went through although the journal could not say so), or holds a market started
// after it.
std::vector<UnsavedPeriods> findUnsavedPeriods(MarketJournal& journal, const MarketState& filebase);

// What the save at the end of that session would have written, over `current` (the market
// state this run read from the filebase): the area's records of the latest computation, and
// for a game that had reached its end the ranking marks of the end of the game. Save it with
// Filebase::saveSession(restored.market, restored.target).
struct Restoration {
  MarketState market;
  SaveTarget target;
};
std::optional<Restoration> restorationOf(MarketJournal& journal, const UnsavedPeriods& unsaved,
                                         const MarketState& current);

// Not offered again: restored (written to the filebase) or discarded.
bool markRestored(MarketJournal& journal, const UnsavedPeriods& unsaved);
bool markDiscarded(MarketJournal& journal, const UnsavedPeriods& unsaved);

}  // namespace blax
