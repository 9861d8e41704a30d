/*
 * Keeps a SQLite record of the markets played, carried on from one session to the next. Opening
 * checks an existing database, moves it aside when it is damaged or of a later version, and makes
 * a new one when none is left in place. After that each event of play is written as one
 * transaction: a market's start enters the session and its first computation, later commits and
 * periods refer to these, and the session's end closes the row. An SQL failure during an event is
 * not thrown to the caller; it stops the recording of that session's play and leaves a message to
 * be fetched.
 */
#include "journal/journal.h"

#include <signal.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <utility>

#include "filebase/filebase.h"
#include "journal/fingerprint.h"
#include "journal/schema.h"
#include "records/working_values.h"

namespace blax {

namespace {

// What the journal's state on disk calls for.
enum class Verdict { kUsable, kDamaged, kLaterVersion, kUnavailable };

constexpr int kBusyTimeoutMs = 3000;
// Checkpoint the write-ahead log every 128 pages and cut it back afterwards, so a whole game
// stays small on disk.
constexpr const char* kSettings =
    "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;"
    "PRAGMA wal_autocheckpoint = 128; PRAGMA journal_size_limit = 524288;";

std::string systemNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string quoted(const std::filesystem::path& name) { return name.filename().string(); }

std::string movedAsideMessage(Verdict why, const std::filesystem::path& kept) {
  return std::string(" The journal ") + kJournalFile +
         (why == Verdict::kLaterVersion ? " is of a later version, kept as "
                                        : " is damaged and was kept as ") +
         quoted(kept) + " ...";
}

std::string unavailableMessage(const std::string& reason) {
  return std::string(" The journal ") + kJournalFile + " cannot be used (" + reason +
         "). Play goes on ...";
}

// The first free name of BIJOURNL.DB.bad, .bad2 ... .bad9; empty when all are taken.
std::filesystem::path asideName(const std::filesystem::path& journal) {
  for (int i = 1; i <= 9; ++i) {
    std::filesystem::path p = journal;
    p += i == 1 ? ".bad" : ".bad" + std::to_string(i);
    std::error_code ec;
    // The log's name must be free as well, because moveAside renames the log too and the rename
    // would replace an older one kept there.
    std::filesystem::path wal = p;
    wal += "-wal";
    if (!std::filesystem::exists(p, ec) && !std::filesystem::exists(wal, ec)) return p;
  }
  return {};
}

// Moves the journal and its write-ahead log aside; the shared-memory index is only a cache
// of the log and is dropped, so that the new journal starts from nothing of the old one.
bool moveAside(const std::filesystem::path& journal, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(journal, to, ec);
  if (ec) return false;
  std::filesystem::path wal = journal, walTo = to, shm = journal;
  wal += "-wal";
  walTo += "-wal";
  shm += "-shm";
  if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, walTo, ec);
  std::filesystem::remove(shm, ec);
  return true;
}

// Only looks at the database and changes none of its tables. `version` is 0 for an empty database,
// and `reason` is set only with kUnavailable. The integrity check comes before the version check,
// so a broken journal of a later version counts as damaged.
Verdict inspect(sql::Database& db, int& version, std::string& reason) {
  try {
    // SQLite may open a write-protected file read-only without an error even when asked for
    // read-write, so this has to be asked separately.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
      reason = "read-only";
      return Verdict::kUnavailable;
    }
    db.exec("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs));
    const std::int64_t application = db.integer("PRAGMA application_id");
    version = static_cast<int>(db.integer("PRAGMA user_version"));
    if (application != kJournalApplicationId) {
      // An empty database (a file of no bytes, or one that was never given its tables) is
      // made a journal; any other database is not one.
      const bool empty =
          application == 0 && version == 0 && db.integer("SELECT count(*) FROM sqlite_master") == 0;
      if (!empty) return Verdict::kDamaged;
    }
    if (db.text("PRAGMA integrity_check") != "ok") return Verdict::kDamaged;
    if (version > kJournalVersion) return Verdict::kLaterVersion;
    return Verdict::kUsable;
  } catch (const sql::SqlError& e) {
    // These two codes speak of the content; the others, such as a lock held elsewhere, say nothing
    // against the file, which then stays where it is.
    if (e.code() == SQLITE_NOTADB || e.code() == SQLITE_CORRUPT) return Verdict::kDamaged;
    reason = journalFailureReason(e);
    return Verdict::kUnavailable;
  }
}

// The terminating signals wait while an event goes to disk, so that closing the window
// in the middle of a period's write still leaves that period in the journal.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  // A signal that came meanwhile has stayed pending and is delivered once the old mask is back.
  // The mask belongs to the calling thread, so construction and destruction must happen on the
  // same one.
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Only trailing blanks go: "ANN" padded with 13 blanks to 16 characters gives "ANN" again, and a
// name of blanks alone gives an empty string.
std::string trimmed(const std::string& name) {
  const auto last = name.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

// Writes one row per store, with a column for each field of the store record. The column list and
// the bound values both follow the order of recordFields, so they stay matched when a field is
// added, provided the table has that column.
void insertStoreResults(sql::Database& db, std::int64_t computation, const AreaSnapshot& snapshot) {
  const auto& fields = recordFields<StoreDetailRecord>();
  std::string sqlText = "INSERT INTO store_results (computation_id, store";
  std::string values = "?, ?";
  for (const RecordField& f : fields) {
    sqlText += ", " + columnName(f);
    values += ", ?";
  }
  sqlText += ") VALUES (" + values + ")";
  sql::Statement insert(db, sqlText);
  for (int s = 1; s <= snapshot.storeCount; ++s) {
    const auto record = storeRecordOf(snapshot, s).encode();
    insert.reset();
    insert.bind(1, computation).bind(2, s);
    int i = 3;
    for (const RecordField& f : fields) {
      if (f.kind == RecordField::Kind::kChar || f.kind == RecordField::Kind::kText) {
        insert.bind(i++, fieldText(f, record));
      } else if (f.kind == RecordField::Kind::kReal6) {
        insert.bind(i++, fieldNumber(f, record));
      } else {
        insert.bind(i++, static_cast<std::int64_t>(fieldNumber(f, record)));
      }
    }
    insert.run();
  }
}

// The engine's working values of the computation just made, when the session has them.
void insertWorkingValues(sql::Database& db, std::int64_t computation,
                         const std::optional<WorkingValues>& values) {
  if (!values) return;
  sql::Statement insert(db,
                        "INSERT INTO working_values (computation_id, store, department, name,"
                        " value) VALUES (?, ?, ?, ?, ?)");
  for (const WorkingValueRow& row : workingValueRows(*values)) {
    insert.reset();
    insert.bind(1, computation).bind(2, row.store).bind(3, row.department);
    insert.bind(4, std::string_view(row.name)).bind(5, row.value).run();
  }
}

}  // namespace

// The system's error is looked at before the general SQLite codes: a full disk can arrive as
// SQLITE_IOERR with ENOSPC and then reads "disk full", not "I/O error". A used-up quota counts as
// a full disk too. A code with no wording here gets SQLite's own text.
std::string journalFailureReason(const sql::SqlError& error) {
  const int system = error.systemErrno();
  if (error.code() == SQLITE_FULL || system == ENOSPC || system == EDQUOT) return "disk full";
  if (error.code() == SQLITE_READONLY || system == EROFS) return "read-only";
  if (system == EACCES || system == EPERM) return "no access";
  if (error.code() == SQLITE_BUSY || error.code() == SQLITE_LOCKED) return "in use";
  if (error.code() == SQLITE_CANTOPEN) return "cannot open";
  if (error.code() == SQLITE_IOERR) return "I/O error";
  return sqlite3_errstr(error.code());
}

// Returns null only together with kUnavailable in `opening`. A usable existing file is returned
// from the first block; the second block is reached when there was no file or the old one has been
// moved aside.
std::unique_ptr<MarketJournal> MarketJournal::open(const std::filesystem::path& directory,
                                                   JournalOpening& opening,
                                                   JournalOptions options) {
  const std::filesystem::path path = directory / kJournalFile;
  opening = JournalOpening{};
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    Verdict verdict = Verdict::kUnavailable;
    int version = 0;
    std::string reason;
    try {
      // This connection's object ends with the block, before moveAside renames the file.
      sql::Database db(path, SQLITE_OPEN_READWRITE, options.vfs);
      verdict = inspect(db, version, reason);
      if (verdict == Verdict::kUsable) {
        // Settings and upgrade wait for the verdict, because both can write to the file and a
        // database that is not a journal must not be changed.
        db.exec(kSettings);
        upgradeJournal(db, version);
        auto journal =
            std::unique_ptr<MarketJournal>(new MarketJournal(std::move(db), directory, options));
        journal->markAbandonedSessions();
        return journal;
      }
    } catch (const sql::SqlError& e) {
      verdict = e.code() == SQLITE_NOTADB || e.code() == SQLITE_CORRUPT ? Verdict::kDamaged
                                                                        : Verdict::kUnavailable;
      reason = journalFailureReason(e);
    }
    // A journal that is only locked or out of reach may still be sound, so it is neither moved nor
    // replaced.
    if (verdict == Verdict::kUnavailable) {
      opening = {JournalOpening::Kind::kUnavailable, unavailableMessage(reason)};
      return nullptr;
    }
    const std::filesystem::path aside = asideName(path);
    if (aside.empty() || !moveAside(path, aside)) {
      opening = {JournalOpening::Kind::kUnavailable,
                 std::string(" The journal ") + kJournalFile +
                     " is damaged and cannot be moved aside. Play goes on ..."};
      return nullptr;
    }
    opening = {JournalOpening::Kind::kMovedAside, movedAsideMessage(verdict, aside)};
  }

  try {
    sql::Database db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, options.vfs);
    db.exec("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs));
    db.exec(kSettings);
    upgradeJournal(db, 0);
    // The accounts that share a class folder must all be able to write the journal, as they
    // write the filebase: it and its log and index take the filebase files' group and mode
    // (SQLite creates them for the creator alone).
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::path file = path;
      file += suffix;
      shareLikeFilebaseFiles(directory, file);
    }
    // A journal moved aside is reported as such even though a new one was made, so its message is
    // kept.
    if (opening.kind != JournalOpening::Kind::kMovedAside) {
      opening.kind = JournalOpening::Kind::kCreated;
    }
    return std::unique_ptr<MarketJournal>(new MarketJournal(std::move(db), directory, options));
  } catch (const sql::SqlError& e) {
    opening = {JournalOpening::Kind::kUnavailable, unavailableMessage(journalFailureReason(e))};
    return nullptr;
  }
}

MarketJournal::MarketJournal(sql::Database db, std::filesystem::path directory,
                             JournalOptions options)
    : db_(std::move(db)), directory_(std::move(directory)), options_(std::move(options)) {}

std::string MarketJournal::reasonFor(const sql::SqlError& error) const {
  const std::string reason = journalFailureReason(error);
  if (reason != "I/O error") return reason;
  // SQLite does not always pass the system's error on from a failed write to the log; the
  // file system itself can tell the two usual causes.
  struct statvfs fs {};
  if (::statvfs(directory_.c_str(), &fs) == 0) {
    if ((fs.f_flag & ST_RDONLY) != 0) return "read-only";
    if (fs.f_bavail == 0) return "disk full";
  }
  return reason;
}

MarketJournal::~MarketJournal() = default;

std::string MarketJournal::now() const { return options_.now ? options_.now() : systemNow(); }

// Hands the text over once: the exchange leaves failure_ empty, and failureTold_ keeps record from
// setting another.
std::optional<std::string> MarketJournal::takeFailureMessage() {
  return std::exchange(failure_, {});
}

bool MarketJournal::record(const std::function<void()>& write, bool evenAfterFailure) {
  // Each computation names the one before it, so after a lost write the later ones would hang on a
  // missing row. The rest of the session's play is therefore dropped until onMarketStarted clears
  // broken_.
  if (broken_ && !evenAfterFailure) return false;
  // Declared before the transaction and so destroyed after it: the signals stay blocked until the
  // commit or the failure has been dealt with.
  SignalsHeld held;
  try {
    sql::Transaction t(db_);
    write();
    t.commit();
    return true;
  } catch (const sql::SqlError& e) {
    broken_ = true;
    if (!failureTold_) {
      failureTold_ = true;
      failure_ = std::string(" The journal ") + kJournalFile + " could not be written (" +
                 reasonFor(e) + "). Play goes on ...";
    }
    return false;
  }
}

void MarketJournal::markAbandonedSessions() {
  // Its last event is the best word the journal has for when such a session ended.
  record([&] {
    // Takes the later of the last computation and the last commit; coalesce falls back on
    // started_at when the session has neither. With a computation at 10:15 and a commit at 10:20,
    // ended_at becomes 10:20. The times compare correctly as text because systemNow writes them
    // year first and in fixed widths.
    sql::Statement mark(db_,
                        "UPDATE sessions SET ended_how = 'unanswered', ended_at = "
                        "coalesce((SELECT max(t) FROM (SELECT computed_at AS t FROM computations c"
                        " WHERE c.session_id = sessions.session_id UNION ALL SELECT committed_at"
                        " FROM commits k WHERE k.session_id = sessions.session_id)), started_at)"
                        " WHERE ended_how IS NULL");
    mark.run();
  });
}

// Stores the state in two forms: whole records as bytes, whose history part onMarketStarted later
// compares, and the store results field by field. The period comes from history record 1, while
// `computation` is the caller's own count. A `parent` of 0 means no predecessor and is stored as
// NULL. It has to run inside record, so that all its rows land together.
std::int64_t MarketJournal::insertComputation(const char* kind, std::int64_t parent,
                                              int computation, bool gameFinished,
                                              const AreaSnapshot& snapshot) {
  sql::Statement insert(db_,
                        "INSERT INTO computations (session_id, parent_id, kind, computation,"
                        " period, game_finished, computed_at, system_log, activity_summaries,"
                        " store_records, working_decisions, submitted_decisions, history_records)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, sessionId_);
  if (parent != 0) {
    insert.bind(2, parent);
  } else {
    insert.bindNull(2);
  }
  insert.bind(3, std::string_view(kind)).bind(4, computation);
  insert.bind(5, static_cast<int>(historyRecordOf(snapshot, 1).periodNumber));
  insert.bind(6, gameFinished ? 1 : 0).bind(7, now());
  insert.bind(8, snapshot.systemLog).bind(9, snapshot.activitySummaries);
  insert.bind(10, snapshot.storeRecords).bind(11, snapshot.workingDecisions);
  insert.bind(12, snapshot.submittedDecisions).bind(13, snapshot.historyRecords);
  insert.run();
  // Must be read before insertStoreResults, whose inserts change the last row id.
  const std::int64_t id = sqlite3_last_insert_rowid(db_.get());
  insertStoreResults(db_, id, snapshot);
  return id;
}

void MarketJournal::onMarketStarted(const MarketState& market, const SessionState& session) {
  // A new session is journaled afresh, even after a failure in the one before: it does not
  // build on that one's periods.
  sessionId_ = 0;
  lastComputation_ = 0;
  broken_ = false;
  record([&] {
    const int area = session.areaIndex();
    const std::string letter(1, session.areaLetter);
    const AreaSnapshot snapshot = snapshotOf(market, area, session.storeCount);
    // The area's slot 1, at area * 4 + 1: area C (2) reads index 9. Its start stamp, together with
    // the area letter, tells this market from others played in the same area.
    const ActivitySummaryRecord& first =
        market.activitySummaries[static_cast<std::size_t>(area * 4 + 1)];
    const std::string startDate = first.startDate.text(), startTime = first.startTime.text();

    // Periods left unsaved in this area that the users did not take back are past now: the
    // area is played from the filebase again.
    sql::Statement supersede(db_,
                             "UPDATE sessions SET resolution = 'superseded', resolved_at = ?"
                             " WHERE resolution IS NULL AND ended_how = 'unanswered' AND"
                             " market_id IN (SELECT market_id FROM markets WHERE area = ?)");
    supersede.bind(1, now()).bind(2, letter).run();

    std::int64_t marketId = 0;
    std::int64_t parent = 0;
    if (session.continuingMarket) {
      // The computation whose history the filebase gave back: the market goes on from it.
      // An earlier session's state as loaded holds that history too, when the session
      // computed nothing or its periods were discarded; it counts only where no computation
      // does (a market the journal first met in the filebase).
      sql::Statement find(db_,
                          "SELECT c.computation_id, m.market_id FROM computations c"
                          " JOIN sessions s ON s.session_id = c.session_id"
                          " JOIN markets m ON m.market_id = s.market_id"
                          " WHERE m.area = ? AND m.start_date = ? AND m.start_time = ?"
                          " AND m.stores = ? AND c.history_records = ?"
                          " ORDER BY c.kind = 'loaded', c.computation_id DESC LIMIT 1");
      // The sort by c.kind = 'loaded' puts 0 before 1, so computed states come first, and among
      // equals the newest id. If computations 12 ('period') and 15 ('loaded') hold the same
      // history, 12 becomes the parent. Without a match both ids stay 0.
      find.bind(1, letter).bind(2, startDate).bind(3, startTime);
      find.bind(4, static_cast<int>(session.storeCount)).bind(5, snapshot.historyRecords);
      if (find.step()) {
        parent = find.integer(0);
        marketId = find.integer(1);
      }
    }
    // Still 0 for a new market and for a continued one that the journal does not know; the origin
    // column tells the two apart.
    if (marketId == 0) {
      sql::Statement insert(db_,
                            "INSERT INTO markets (area, stores, game_length, start_date,"
                            " start_time, origin, factors_sha256, recorded_at)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
      insert.bind(1, letter).bind(2, static_cast<int>(session.storeCount));
      insert.bind(3, static_cast<int>(session.gameLength)).bind(4, startDate).bind(5, startTime);
      insert.bind(6, std::string_view(session.continuingMarket ? "loaded" : "new"));
      insert.bind(7, factorFingerprint(market.factors)).bind(8, now());
      insert.run();
      marketId = sqlite3_last_insert_rowid(db_.get());
      sql::Statement manager(db_, "INSERT INTO managers (market_id, store, name) VALUES (?, ?, ?)");
      for (int s = 1; s <= session.storeCount; ++s) {
        manager.reset();
        manager.bind(1, marketId).bind(2, s).bind(3, trimmed(session.managerName[s])).run();
      }
    }

    sql::Statement insert(db_,
                          "INSERT INTO sessions (market_id, run_date, run_time, continued,"
                          " started_at) VALUES (?, ?, ?, ?, ?)");
    insert.bind(1, marketId).bind(2, session.startDate).bind(3, session.startTime);
    insert.bind(4, session.continuingMarket ? 1 : 0).bind(5, now()).run();
    const std::int64_t id = sqlite3_last_insert_rowid(db_.get());
    // insertComputation writes sessionId_ into its row, so it must be set first.
    sessionId_ = id;
    // The state being entered belongs to the period before the current one: with currentPeriod 5
    // it is computation 4.
    lastComputation_ = insertComputation(session.continuingMarket ? "loaded" : "opening", parent,
                                         session.currentPeriod - 1, session.gameFinished, snapshot);
    if (!session.continuingMarket) {
      insertWorkingValues(db_, lastComputation_, session.lastComputation);
    }
  });
}

// Writes the decisions once as bytes and once as columns. session.currentPeriod is still the
// period committed for, because it moves on only at the period's end.
void MarketJournal::onCommitted(const MarketState& market, const SessionState& session, int store) {
  if (sessionId_ == 0) return;
  record([&] {
    const auto decisions = market.submittedDecisions[static_cast<std::size_t>(store)].encode();
    std::string sqlText = "INSERT INTO commits (session_id, period, store, committed_at, decisions";
    std::string values = "?, ?, ?, ?, ?";
    for (const RecordField* f : decisionColumns()) {
      sqlText += ", " + columnName(*f);
      values += ", ?";
    }
    sql::Statement insert(db_, sqlText + ") VALUES (" + values + ")");
    insert.bind(1, sessionId_).bind(2, static_cast<int>(session.currentPeriod)).bind(3, store);
    insert.bind(4, now()).bind(5, decisions);
    // The fixed columns take parameters 1 to 5. The loop walks decisionColumns in the same order
    // as the one that built the SQL, which keeps values and columns together.
    int i = 6;
    for (const RecordField* f : decisionColumns()) {
      if (f->kind == RecordField::Kind::kReal6) {
        insert.bind(i++, fieldNumber(*f, decisions));
      } else {
        insert.bind(i++, static_cast<std::int64_t>(fieldNumber(*f, decisions)));
      }
    }
    insert.run();
  });
}

void MarketJournal::onComputed(const MarketState& market, const SessionState& session, int period) {
  if (sessionId_ == 0) return;
  record([&] {
    const AreaSnapshot snapshot = snapshotOf(market, session.areaIndex(), session.storeCount);
    // Read as the parent and then replaced by the new id, which makes a chain: a session opened
    // with computation 10 could get 11 with parent 10, then 12 with parent 11. `period` is passed
    // in because the session has already moved on.
    lastComputation_ =
        insertComputation("period", lastComputation_, period, session.gameFinished, snapshot);
    insertWorkingValues(db_, lastComputation_, session.lastComputation);
  });
}

void MarketJournal::onSessionEnded(const MarketState&, const SessionState&, bool saved) {
  if (sessionId_ == 0) return;
  // The true at the end lets this write be tried even after a failed one. Without it the row would
  // keep ended_how NULL, and the next opening of the journal would mark a session that was
  // answered as 'unanswered'.
  record(
      [&] {
        sql::Statement end(db_,
                           "UPDATE sessions SET ended_at = ?, ended_how = ? WHERE session_id = ?");
        end.bind(1, now()).bind(2, std::string_view(saved ? "saved" : "discarded"));
        end.bind(3, sessionId_).run();
      },
      true);
}

}  // namespace blax
