/*
 * Finds periods the journal holds but the filebase lacks, rebuilds the market from their last
 * snapshot, and records what was decided about them. The ids found by the search are what the
 * later steps use to read the state and mark the session. Once a session has a resolution the
 * search passes it over, so marking comes last.
 */
#include "journal/recovery.h"

#include "journal/journal_reader.h"

namespace blax {

namespace {

// The final true lets the answer be written even after an earlier write has failed; unrecorded,
// the same periods would be offered again.
bool resolve(MarketJournal& journal, const UnsavedPeriods& unsaved, const char* how) {
  return journal.record(
      [&] {
        sql::Statement mark(journal.database(),
                            "UPDATE sessions SET resolution = ?, resolved_at = ? WHERE"
                            " session_id = ?");
        mark.bind(1, std::string_view(how)).bind(2, journal.now()).bind(3, unsaved.sessionId);
        mark.run();
      },
      true);
}

}  // namespace

std::vector<UnsavedPeriods> findUnsavedPeriods(MarketJournal& journal,
                                               const MarketState& filebase) {
  std::vector<UnsavedPeriods> found;
  JournalReader reader(journal.database());
  try {
    for (char area = 'A'; area <= 'G'; ++area) {
      const auto market = reader.latestMarket(area);
      if (!market) continue;
      const auto sessions = reader.sessions(market->id);
      // There is at least one session, since latestMarket found the market through one.
      const JournalSession& last = sessions.back();
      if (last.endedHow != "unanswered" || !last.resolution.empty()) continue;
      const auto computations = reader.computations(last.id);
      int periods = 0;
      for (const auto& c : computations) periods += c.kind == "period" ? 1 : 0;
      // An opening or loaded state alone is no played period, so there is nothing to offer.
      if (periods == 0) continue;
      const JournalComputation& latest = computations.back();

      // Each area has four summaries in a row, and this is its first: 1 for A, 5 for B, 25 for G.
      const ActivitySummaryRecord& slot =
          filebase.activitySummaries[static_cast<std::size_t>((area - 'A') * 4 + 1)];
      if (slot.periodsInGame != 0) {
        const std::string held = slot.startDate.text() + slot.startTime.text();
        const std::string ours = market->startDate + market->startTime;
        if (held > ours) continue;
        // For the same market, a filebase at period 3 already covers a journal ending at 3, but
        // not one ending at 5.
        if (held == ours && slot.periodsFinished >= latest.computation) continue;
      }
      found.push_back({area, periods, last.id, latest.id});
    }
  } catch (const sql::SqlError&) {
    // A journal that cannot be read offers nothing; the filebase is as it was.
    return {};
  }
  return found;
}

std::optional<Restoration> restorationOf(MarketJournal& journal, const UnsavedPeriods& unsaved,
                                         const MarketState& current) {
  JournalReader reader(journal.database());
  try {
    const auto latest = reader.computation(unsaved.computationId);
    const auto session = reader.session(unsaved.sessionId);
    if (!latest || !session) return std::nullopt;
    const auto market = reader.market(session->marketId);
    if (!market) return std::nullopt;

    // Works on a copy, so the caller's market stays as it was if anything below fails.
    Restoration r{current, {}};
    loadSnapshot(latest->state, r.market);
    SessionState played;
    played.areaLetter = market->areaLetter;
    played.storeCount = static_cast<std::int16_t>(market->storeCount);
    played.gameLength = static_cast<std::uint8_t>(market->gameLength);
    // After the period end of period 3, play stands at period 4.
    played.currentPeriod = static_cast<std::uint8_t>(latest->computation + 1);
    played.continuingMarket = session->continued;
    played.gameFinished = latest->gameFinished;
    // The game's end marks the summaries before the save question is asked.
    finishGame(r.market, played);
    r.target = SaveTarget{played.areaLetter, played.storeCount, played.currentPeriod,
                          played.continuingMarket};
    return r;
  } catch (const sql::SqlError&) {
    return std::nullopt;
  }
}

bool markRestored(MarketJournal& journal, const UnsavedPeriods& unsaved) {
  return resolve(journal, unsaved, "restored");
}

// Unlike a restored session, a discarded one also drops out of the reader's lineage.
bool markDiscarded(MarketJournal& journal, const UnsavedPeriods& unsaved) {
  return resolve(journal, unsaved, "discarded");
}

}  // namespace blax
