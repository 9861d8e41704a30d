/*
 * Turns rows of the journal's SQLite tables into market, session and computation values and
 * refuses figures that are out of range. JournalReader::open checks the file's identity, version
 * and tables in that order and hands out a reader only when all three pass. Lookups of
 * computations share readComputations, which validates a row in full before returning it, and
 * lineage builds on those lookups to walk from the newest computation back through its parents.
 * Once a reader exists, its methods let SqlError through to the caller, whether SQLite raised it
 * or a check here did.
 */
#include "journal/journal_reader.h"

#include <algorithm>

#include "journal/schema.h"
#include "records/shown_figures.h"

namespace blax {

namespace {

// A figure a game never writes: the file was edited. Every value is checked where it is read,
// so that no reader computes with it.
[[noreturn]] void impossible(const std::string& what) {
  // Carries SQLITE_CORRUPT, the code SQLite itself uses for a damaged file, so callers need one
  // test for both. restorationOf relies on it to tell lasting damage from a passing read failure.
  throw sql::SqlError(SQLITE_CORRUPT, 0, "the journal is damaged (" + what + ")");
}

std::int64_t inRange(std::int64_t v, std::int64_t low, std::int64_t high, const char* what) {
  // Both ends are allowed: with 2 and 4 as limits, 4 passes and 5 throws "store count 5".
  if (v < low || v > high) impossible(std::string(what) + " " + std::to_string(v));
  return v;
}

// The first record of the snapshot the filebase would refuse at loading; empty when none.
std::string unusableFigure(const AreaSnapshot& a) {
  // Stores count from 1 and stop at storeCount, so the count must have been checked before this
  // runs. The first bad record ends the search.
  for (int s = 1; s <= a.storeCount; ++s) {
    if (!figuresShowable(storeRecordOf(a, s)) || !figuresShowable(workingDecisionsOf(a, s)) ||
        !figuresShowable(submittedDecisionsOf(a, s)) || !figuresShowable(summaryOf(a, s))) {
      return "store " + std::to_string(s);
    }
  }
  // The six history slots belong to the area as a whole and are checked whatever the store count.
  for (int k = 1; k <= 6; ++k) {
    if (!figuresShowable(historyRecordOf(a, k))) return "history slot " + std::to_string(k);
  }
  return {};
}

// marketOf reads these by position, 0 to 7, so a change of order here has to be made there too.
constexpr const char* kMarketColumns =
    "market_id, area, stores, game_length, start_date, start_time, origin, factors_sha256";
// Ends in a comma on purpose: the caller adds the ninth column, grew_from or a literal NULL, which
// sessionOf reads at position 8.
constexpr const char* kSessionColumns =
    "session_id, market_id, run_date, run_time, continued, started_at, ended_how, resolution, ";

JournalMarket marketOf(sql::Statement& s, sql::Database& db) {
  JournalMarket m;
  m.id = s.integer(0);
  const std::string area = s.text(1);
  // The size is tested first, so an empty text is refused before its first character is looked at.
  if (area.size() != 1 || area[0] < 'A' || area[0] > 'G') impossible("market area " + area);
  m.areaLetter = area[0];
  // The check is made on the 64-bit value, before the cast. A stored 4294967298 is refused here,
  // whereas cast first it would usually turn into a plausible 2.
  m.storeCount = static_cast<int>(inRange(s.integer(2), 2, 4, "store count"));
  m.gameLength = static_cast<int>(inRange(s.integer(3), 1, 255, "game length"));
  m.startDate = s.text(4);
  m.startTime = s.text(5);
  m.origin = s.text(6);
  m.factorsSha256 = s.text(7);
  // A second statement on the same connection, run while the caller may still be stepping through
  // s; SQLite allows that.
  sql::Statement names(db, "SELECT store, name FROM managers WHERE market_id = ?");
  names.bind(1, m.id);
  while (names.step()) {
    const auto store = names.integer(0);
    // The array has places 1 to 4 only. A row for another store is skipped, not reported as
    // damage, and a store without a row keeps an empty name.
    if (store >= 1 && store <= 4) m.managers[static_cast<std::size_t>(store)] = names.text(1);
  }
  return m;
}

JournalSession sessionOf(const sql::Statement& s) {
  JournalSession j;
  j.id = s.integer(0);
  j.marketId = s.integer(1);
  j.runDate = s.text(2);
  j.runTime = s.text(3);
  j.continued = s.integer(4) != 0;
  j.startedAt = s.text(5);
  j.endedHow = s.text(6);
  j.resolution = s.text(7);
  // NULL, whether stored or put in by the query for older journals, becomes the empty text that
  // findUnsavedPeriods takes as "no fingerprint" and answers by comparing dates instead.
  j.grewFrom = s.isNull(8) ? std::string() : s.text(8);
  return j;
}

}  // namespace

std::unique_ptr<JournalReader> JournalReader::open(const std::filesystem::path& path,
                                                   std::string& error, const std::string& vfs) {
  std::error_code ec;
  // With ec passed, a failing check returns false and does not throw, so it too ends in this
  // message.
  if (!std::filesystem::exists(path, ec)) {
    error = path.string() + ": there is no such journal";
    return nullptr;
  }
  try {
    auto db = std::make_unique<sql::Database>(path, SQLITE_OPEN_READONLY, vfs);
    // Waits up to 3000 milliseconds for a lock held by another connection before a statement fails
    // as busy.
    db->exec("PRAGMA busy_timeout = 3000");
    // SQLite puts off reading the file until a statement needs it, so a file that is no database
    // may fail only here; the catch below turns that into the error text.
    const std::int64_t application = db->integer("PRAGMA application_id");
    const auto version = db->integer("PRAGMA user_version");
    if (application != kJournalApplicationId) {
      error = path.string() + ": this is not a BLAX market journal";
      return nullptr;
    }
    // Older versions are let through; the methods that depend on newer columns or tables check for
    // them.
    if (version > kJournalVersion) {
      error = path.string() + ": the journal is of version " + std::to_string(version) +
              ", this program reads versions up to " + std::to_string(kJournalVersion);
      return nullptr;
    }
    if (const std::string d = schemaDifference(*db, static_cast<int>(version)); !d.empty()) {
      error = path.string() + ": the journal's tables are not its own (" + d + ")";
      return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. It takes over the connection,
    // and the reader then closes it when destroyed.
    return std::unique_ptr<JournalReader>(new JournalReader(std::move(db)));
  } catch (const sql::SqlError& e) {
    error = path.string() + ": " + e.what();
    return nullptr;
  }
}

// A market with an impossible figure throws, so the caller gets no partial list.
std::vector<JournalMarket> JournalReader::markets() {
  std::vector<JournalMarket> out;
  sql::Statement s(*db_,
                   std::string("SELECT ") + kMarketColumns + " FROM markets ORDER BY market_id");
  while (s.step()) out.push_back(marketOf(s, *db_));
  return out;
}

std::optional<JournalMarket> JournalReader::market(std::int64_t id) {
  sql::Statement s(*db_,
                   std::string("SELECT ") + kMarketColumns + " FROM markets WHERE market_id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return marketOf(s, *db_);
}

// Goes by the newest session, not the newest market: if market 1 was continued in session 5 and
// market 2 last ran in session 4, market 1 is returned.
std::optional<JournalMarket> JournalReader::latestMarket(char areaLetter) {
  sql::Statement s(*db_,
                   "SELECT s.market_id FROM sessions s JOIN markets m ON m.market_id ="
                   " s.market_id WHERE m.area = ? ORDER BY s.session_id DESC LIMIT 1");
  s.bind(1, std::string(1, areaLetter));
  if (!s.step()) return std::nullopt;
  return market(s.integer(0));
}

int JournalReader::version() {
  // -1 stands for not yet asked; the number is then kept for the life of the reader.
  if (version_ < 0) version_ = static_cast<int>(db_->integer("PRAGMA user_version"));
  return version_;
}

std::vector<JournalSession> JournalReader::sessions(std::int64_t marketId) {
  std::vector<JournalSession> out;
  // Tables before version 3 have no grew_from, and naming it would make the statement fail to
  // prepare. Ascending order matters: findUnsavedPeriods takes the last element as the latest
  // session.
  sql::Statement s(*db_, std::string("SELECT ") + kSessionColumns +
                             (version() >= 3 ? "grew_from" : "NULL") +
                             " FROM sessions WHERE market_id = ? ORDER BY session_id");
  s.bind(1, marketId);
  while (s.step()) out.push_back(sessionOf(s));
  return out;
}

std::optional<JournalSession> JournalReader::session(std::int64_t id) {
  sql::Statement s(*db_, std::string("SELECT ") + kSessionColumns +
                             (version() >= 3 ? "grew_from" : "NULL") +
                             " FROM sessions WHERE session_id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return sessionOf(s);
}

// The condition becomes part of the SQL text, so it must be a fixed string with exactly one
// placeholder, to which key is bound. Area and store count come from the market through the joins;
// a computation without its session or market row is therefore not returned.
std::vector<JournalComputation> JournalReader::readComputations(const std::string& where,
                                                                std::int64_t key) {
  std::vector<JournalComputation> out;
  sql::Statement s(*db_,
                   "SELECT c.computation_id, c.session_id, c.parent_id, c.kind, c.computation,"
                   " c.period, c.game_finished, c.computed_at, c.system_log,"
                   " c.activity_summaries, c.store_records, c.working_decisions,"
                   " c.submitted_decisions, c.history_records, m.area, m.stores"
                   " FROM computations c JOIN sessions s ON s.session_id = c.session_id"
                   " JOIN markets m ON m.market_id = s.market_id WHERE " +
                       where + " ORDER BY c.computation_id");
  s.bind(1, key);
  while (s.step()) {
    JournalComputation c;
    c.id = s.integer(0);
    c.sessionId = s.integer(1);
    // A parent must be older than its child: computation 7 may name 6 but not 7, and computation 1
    // can name none. This keeps lineage from going round in a circle.
    c.parentId = s.isNull(2) ? 0 : inRange(s.integer(2), 1, c.id - 1, "parent computation");
    c.kind = s.text(3);
    if (c.kind != "opening" && c.kind != "period" && c.kind != "loaded") {
      impossible("computation kind " + c.kind);
    }
    c.computation = static_cast<int>(inRange(s.integer(4), 0, 255, "computation number"));
    c.period = static_cast<int>(inRange(s.integer(5), 0, 255, "period"));
    c.gameFinished = s.integer(6) != 0;
    c.computedAt = s.text(7);
    c.state.systemLog = s.blob(8);
    c.state.activitySummaries = s.blob(9);
    c.state.storeRecords = s.blob(10);
    c.state.workingDecisions = s.blob(11);
    c.state.submittedDecisions = s.blob(12);
    c.state.historyRecords = s.blob(13);
    const std::string area = s.text(14);
    if (area.size() != 1 || area[0] < 'A' || area[0] > 'G') impossible("market area " + area);
    c.state.areaIndex = area[0] - 'A';
    c.state.storeCount = static_cast<int>(inRange(s.integer(15), 2, 4, "store count"));
    // Sizes come before figures, because unusableFigure takes single records out of these bytes.
    if (!wellFormed(c.state)) {
      impossible("computation " + std::to_string(c.id) + " holds records of the wrong size");
    }
    // Yields the place of the first bad record, as in "computation 12: an unusable figure in store
    // 2".
    if (const std::string where = unusableFigure(c.state); !where.empty()) {
      impossible("computation " + std::to_string(c.id) + ": an unusable figure in " + where);
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<JournalComputation> JournalReader::computations(std::int64_t sessionId) {
  return readComputations("c.session_id = ?", sessionId);
}

std::optional<JournalComputation> JournalReader::computation(std::int64_t id) {
  auto found = readComputations("c.computation_id = ?", id);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

std::optional<WorkingValues> JournalReader::workingValues(const JournalComputation& computation) {
  // Without the table the query below could not be prepared and would throw, where the caller
  // should simply get nullopt.
  if (db_->integer("SELECT count(*) FROM sqlite_master WHERE name = 'working_values'") == 0) {
    return std::nullopt;
  }
  sql::Statement s(*db_,
                   "SELECT store, department, name, value FROM working_values"
                   " WHERE computation_id = ?");
  s.bind(1, computation.id);
  std::vector<WorkingValueRow> rows;
  while (s.step()) {
    rows.push_back(
        {static_cast<int>(s.integer(0)), static_cast<int>(s.integer(1)), s.text(2), s.real(3)});
  }
  if (rows.empty()) return std::nullopt;
  return workingValuesFromRows(computation.period, computation.state.storeCount, rows);
}

// Finds the highest computation id among sessions that were not discarded, follows parents back
// from it, then reverses the result. A market without such a computation gives an empty line.
std::vector<JournalComputation> JournalReader::lineage(std::int64_t marketId) {
  std::int64_t latest = 0;
  for (const JournalSession& s : sessions(marketId)) {
    if (s.discarded()) continue;
    for (const JournalComputation& c : computations(s.id)) latest = std::max(latest, c.id);
  }
  std::vector<JournalComputation> line;
  // Each step goes to an earlier computation, so the walk ends even in a journal edited by
  // hand; the count bounds it all the same.
  for (std::int64_t id = latest; id != 0 && line.size() < 10000;) {
    auto c = computation(id);
    // A parent that is not found ends the walk; what was collected so far is still returned.
    if (!c) break;
    id = c->parentId < c->id ? c->parentId : 0;
    // A loaded state with a parent only repeats it. With 1, 2, 3 played, 4 loaded from 3, and 5
    // computed from 4, the line is 1, 2, 3, 5. A loaded state without a parent is kept as the
    // start. Uses the id just updated above, and reads the kind before the move.
    const bool standsIn = c->kind == "loaded" && id != 0;
    if (!standsIn) line.push_back(std::move(*c));
  }
  std::reverse(line.begin(), line.end());
  return line;
}

std::vector<int> JournalReader::committedStores(std::int64_t sessionId, int period) {
  std::vector<int> stores;
  // A store that committed more than once in the period is listed once, and store numbers outside
  // 1 to 4 are left out.
  sql::Statement s(*db_,
                   "SELECT DISTINCT store FROM commits WHERE session_id = ? AND period = ?"
                   " AND store BETWEEN 1 AND 4 ORDER BY store");
  s.bind(1, sessionId).bind(2, period);
  while (s.step()) stores.push_back(static_cast<int>(s.integer(0)));
  return stores;
}

}  // namespace blax
