#pragma once
// Periods that a session computed and that never reached the filebase, because the session
// ended without the save question (a closed window, a killed program, a power cut): found at
// start-up, written back as the save would have written them, or given up.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

// The fingerprint (SHA-256) of what the filebase in `directory` holds of an area: its
// activity summary slots and the store, history and decision records of its stores, as
// the files hold them. nullopt when they cannot be read.
std::optional<std::string> filebaseAreaFingerprint(const std::filesystem::path& directory,
                                                   char areaLetter, int storeCount);

// For each area, in area order: the periods of the area's latest session when it ended
// without the save question, was not answered yet at a start-up, and computed at least one
// period end. They are offered only while the filebase still holds the area exactly as the
// session found it (its fingerprint); otherwise they grew from a state that a later save
// replaced (a session that ran without its journal, or this session's own save, which the
// journal could not record), and they are marked superseded. For a session that kept no
// fingerprint: left out when the filebase already holds that market at that period or later,
// or holds a market started after it.
std::vector<UnsavedPeriods> findUnsavedPeriods(MarketJournal& journal, const MarketState& filebase);

// What the save at the end of that session would have written, over `current` (the market
// state this run read from the filebase): the area's records of the latest computation, and
// for a game that had reached its end the ranking marks of the end of the game. Save it with
// Filebase::saveSession(restored.market, restored.target).
struct Restoration {
  MarketState market;
  SaveTarget target;
};
// Why not: for the message line, which period cannot be restored and why; `lasting` when the
// journal's records of it are damaged or hold a figure the filebase would refuse at loading
// (asking again would not help), not for a passing failure to read them.
struct RestoreRefusal {
  std::string message;
  bool lasting = false;
};
// nullopt, with the refusal, when the period cannot be restored; nothing is written then.
std::optional<Restoration> restorationOf(MarketJournal& journal, const UnsavedPeriods& unsaved,
                                         const MarketState& current, RestoreRefusal& refusal);

// Not offered again: restored (written to the filebase) or discarded.
bool markRestored(MarketJournal& journal, const UnsavedPeriods& unsaved);
bool markDiscarded(MarketJournal& journal, const UnsavedPeriods& unsaved);

}  // namespace blax
