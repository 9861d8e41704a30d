/*
 * Finds periods a past session left unanswered, rebuilds the market its save would have written,
 * and records what became of them. findUnsavedPeriods returns the session and computation ids that
 * restorationOf and the two mark functions work from. restorationOf writes to neither journal nor
 * filebase: the caller saves its result and marks the session restored only after that, since a
 * marked session is not offered again.
 */
#include "journal/recovery.h"

#include "journal/fingerprint.h"
#include "journal/journal_reader.h"

namespace blax {

namespace {

template <class Record>
void append(std::vector<std::uint8_t>& bytes, const Record& record) {
  const auto encoded = record.encode();
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
}

// The one place that sets a resolution. Any text here takes the session out of findUnsavedPeriods,
// which requires an empty one; the result of record is passed on.
bool resolve(MarketJournal& journal, std::int64_t sessionId, const char* how) {
  return journal.record([&] {
    sql::Statement mark(journal.database(),
                        "UPDATE sessions SET resolution = ?, resolved_at = ? WHERE"
                        " session_id = ?");
    mark.bind(1, std::string_view(how)).bind(2, journal.now()).bind(3, sessionId);
    mark.run();
  });
}

}  // namespace

// The choice and order of the records are part of the fingerprint. Changing either gives a hash
// that no longer matches those already kept in grew_from, and unsaved periods would then be marked
// superseded.
std::optional<std::string> filebaseAreaFingerprint(const std::filesystem::path& directory,
                                                   char areaLetter, int storeCount) {
  try {
    Filebase files(directory);
    auto m = std::make_unique<MarketState>();
    if (!files.readActivitySummaries(*m).ok()) return std::nullopt;
    files.loadArea(*m, areaLetter, storeCount);
    std::vector<std::uint8_t> bytes;
    // Activity summaries hold four slots for each area, whatever its store count: for area C first
    // is 8, so store 1 is in slot 9. The other records are indexed by store alone.
    const int first = (areaLetter - 'A') * 4;
    for (int s = 1; s <= storeCount; ++s) {
      const auto i = static_cast<std::size_t>(s);
      append(bytes, m->activitySummaries[static_cast<std::size_t>(first + s)]);
      append(bytes, m->storeRecords[i]);
      append(bytes, m->workingDecisions[i]);
    }
    for (std::size_t k = 1; k <= 6; ++k) append(bytes, m->historyRecords[k]);
    return sha256Hex(bytes);
  } catch (const std::exception&) {
    // An unreadable filebase must stay distinct from a changed one: the caller puts off its
    // decision on nullopt but marks the session superseded on a different hash.
    return std::nullopt;
  }
}

std::vector<UnsavedPeriods> findUnsavedPeriods(MarketJournal& journal,
                                               const MarketState& filebase) {
  std::vector<UnsavedPeriods> found;
  JournalReader reader(journal.database());
  for (char area = 'A'; area <= 'G'; ++area) {
    // Inside the loop, so that damage in one area does not keep the others from being offered.
    try {
      const auto market = reader.latestMarket(area);
      if (!market) continue;
      const auto sessions = reader.sessions(market->id);
      if (sessions.empty()) continue;
      const JournalSession& last = sessions.back();
      // Only the latest session counts, and only while unresolved. A session still running has an
      // empty endedHow and is passed over.
      if (last.endedHow != "unanswered" || !last.resolution.empty()) continue;
      // Counted without reading the records: a damaged one is told when it is restored.
      sql::Statement count(journal.database(),
                           "SELECT count(*), max(computation_id) FROM computations"
                           " WHERE session_id = ? AND kind = 'period'");
      count.bind(1, last.id);
      if (!count.step()) continue;
      const int periods = static_cast<int>(count.integer(0));
      // Must come before the next column is read: with no rows, count gives 0 and max gives NULL.
      if (periods == 0) continue;
      const std::int64_t latestId = count.integer(1);
      sql::Statement number(journal.database(),
                            "SELECT computation FROM computations WHERE computation_id = ?");
      number.bind(1, latestId);
      const std::int64_t latest = number.step() ? number.integer(0) : 0;

      if (!last.grewFrom.empty()) {
        const auto now = filebaseAreaFingerprint(journal.directory(), area, market->storeCount);
        // A filebase that cannot be read now decides nothing: the next start looks again.
        if (!now) continue;
        if (*now != last.grewFrom) {
          // If this mark cannot be written, the periods are still withheld, and the next start
          // compares again.
          resolve(journal, last.id, "superseded");
          continue;
        }
      } else {
        // The slot of the area's store 1 speaks for the market: area D gives 3 * 4 + 1 = 13.
        const ActivitySummaryRecord& slot =
            filebase.activitySummaries[static_cast<std::size_t>((area - 'A') * 4 + 1)];
        if (slot.periodsInGame != 0) {
          // Both are YYMMDD followed by hhmm, so within a century text order is time order:
          // "9103051430" comes before "9103060900".
          const std::string held = slot.startDate.text() + slot.startTime.text();
          const std::string ours = market->startDate + market->startTime;
          if (held > ours) continue;
          // Same market: with period 5 the latest in the journal, a filebase that has finished 5
          // needs nothing, while one at 4 gets the offer. Nothing is marked here, so the next
          // start checks again.
          if (held == ours && slot.periodsFinished >= latest) continue;
        }
      }
      found.push_back({area, periods, last.id, latestId});
    } catch (const sql::SqlError&) {
      // An area the journal cannot tell about offers nothing; the filebase is as it was.
    }
  }
  return found;
}

std::optional<Restoration> restorationOf(MarketJournal& journal, const UnsavedPeriods& unsaved,
                                         const MarketState& current, RestoreRefusal& refusal) {
  JournalReader reader(journal.database());
  // Asks for the period number alone, without the reader's checks, so the message can name the
  // period even when its records are damaged.
  auto refuse = [&](const std::string& why, bool lasting = true) -> std::optional<Restoration> {
    std::string period = "the last period";
    sql::Statement number(journal.database(),
                          "SELECT computation FROM computations WHERE computation_id = ?");
    number.bind(1, unsaved.computationId);
    if (number.step()) period = "period " + std::to_string(number.integer(0));
    refusal.message = std::string(" Market area ") + unsaved.areaLetter + ": " + period +
                      " cannot be restored (" + why + ").";
    refusal.lasting = lasting;
    return std::nullopt;
  };
  try {
    // The reader validates the records here and throws on damage, which the catch below turns into
    // a refusal.
    const auto latest = reader.computation(unsaved.computationId);
    const auto session = reader.session(unsaved.sessionId);
    if (!latest || !session) return refuse("not in the journal");
    const auto market = reader.market(session->marketId);
    if (!market) return refuse("not in the journal");
    // The snapshot has to fit the area that was offered before it is laid over the market.
    if (latest->state.storeCount != market->storeCount ||
        latest->state.areaIndex != unsaved.areaLetter - 'A') {
      return refuse("damaged in the journal");
    }

    // Works on a copy, so the caller's state stays as it was if anything below fails.
    Restoration r{current, {}};
    loadSnapshot(latest->state, r.market);

    SessionState played;
    played.areaLetter = market->areaLetter;
    played.storeCount = static_cast<std::int16_t>(market->storeCount);
    played.gameLength = static_cast<std::uint8_t>(market->gameLength);
    // The session had moved on by one: after the end of period 5 the current period is 6.
    played.currentPeriod = static_cast<std::uint8_t>(latest->computation + 1);
    played.continuingMarket = session->continued;
    played.gameFinished = latest->gameFinished;
    // The game's end marks the summaries before the save question is asked.
    finishGame(r.market, played);
    r.target = SaveTarget{played.areaLetter, played.storeCount, played.currentPeriod,
                          played.continuingMarket};
    return r;
  } catch (const sql::SqlError& e) {
    // Covers damage found by SQLite and by the reader's own checks. Other codes, such as a busy
    // database, are refused as not lasting.
    if (e.code() == SQLITE_CORRUPT) return refuse("damaged in the journal");
    return refuse(sql::reasonOf(e.code(), e.systemErrno()), false);
  }
}

bool markRestored(MarketJournal& journal, const UnsavedPeriods& unsaved) {
  return resolve(journal, unsaved.sessionId, "restored");
}

// Also makes JournalSession::discarded() true, so lineage no longer takes its latest computation
// from this session; a restored one still counts.
bool markDiscarded(MarketJournal& journal, const UnsavedPeriods& unsaved) {
  return resolve(journal, unsaved.sessionId, "discarded");
}

}  // namespace blax
