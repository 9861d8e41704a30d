/*
 * Turns the events of a game session into rows of the journal database. Each event handler copies
 * what it needs from the market at once and passes a closure to recordEvent, which queues it and
 * tries to write the queue in order, one transaction per event. The start event must be written
 * first, because it sets sessionId_ and lastComputation_, which the later closures read when they
 * run, not when they are queued. A failed write leaves its closure at the head of the queue and
 * one message for the screen. The end of a session drains the queue if it can, drops the rest and
 * closes the session's row directly.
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

#include "journal/fingerprint.h"
#include "journal/recovery.h"
#include "journal/schema.h"
#include "records/working_values.h"

namespace blax {

namespace {

// The fields run from year to second with fixed widths, so comparing two stamps as text also
// compares them in time; the max() in markAbandonedSessions relies on this. The text takes 19
// characters and a terminator, well within the buffer.
std::string systemNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The terminating signals wait while an event goes to disk, so that closing the window
// in the middle of a period's write still leaves that period in the journal.
class SignalsHeld {
 public:
  // Blocks the four signals for the calling thread only. One that arrives meanwhile stays pending
  // and is delivered once the old mask is back. The previous mask is kept instead of simply
  // unblocking the four, so a signal the caller had already blocked stays blocked.
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Cuts trailing spaces only: "ANN  " becomes "ANN", while leading and inner spaces stay. A name of
// nothing but spaces, or an empty one, gives an empty string.
std::string trimmed(const std::string& name) {
  const auto last = name.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

// Writes one row per store, from 1 to storeCount. Column names, placeholders and bound values come
// from the same field list in the same order, so the three loops must stay in step. It opens no
// transaction itself and relies on the caller's, so that a computation never appears with only
// some of its stores.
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
    // Parameters count from 1, and the first two are the computation and the store, so the first
    // record field is number 3.
    int i = 3;
    for (const RecordField& f : fields) {
      // The field's kind decides the SQLite type stored: text for characters, floating point for
      // 6-byte reals, integer for the rest. fieldNumber serves both numeric kinds, hence the cast
      // for whole numbers.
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

std::string journalFailureReason(const sql::SqlError& error) {
  return sql::reasonOf(error.code(), error.systemErrno());
}

// Refines only the vague "I/O error"; a reason that already names its cause is returned as it is.
// If the file system cannot be queried, or is neither read-only nor full, the vague reason stands.
std::string MarketJournal::reasonFor(const sql::SqlError& error) const {
  const std::string reason = journalFailureReason(error);
  if (reason != "I/O error") return reason;
  // SQLite does not always pass the system's error on from a failed write to the log; the
  // file system itself can tell the two usual causes.
  struct statvfs fs {};
  if (::statvfs(directory_.c_str(), &fs) == 0) {
    if ((fs.f_flag & ST_RDONLY) != 0) return "read-only";
    // f_bavail counts the blocks open to ordinary users, so a disk whose last blocks are reserved
    // for the superuser counts as full here.
    if (fs.f_bavail == 0) return "disk full";
  }
  return reason;
}

MarketJournal::~MarketJournal() = default;

std::string MarketJournal::now() const { return options_.now ? options_.now() : systemNow(); }

// The exchange leaves nullopt behind, so a second call returns nothing until another failure is
// kept.
std::optional<std::string> MarketJournal::takeFailureMessage() {
  return std::exchange(failure_, {});
}

// Runs one write in a transaction and returns whether it was committed. Only SqlError is turned
// into false; any other exception passes through to the caller, without the ids being put back.
bool MarketJournal::transact(const std::function<void()>& write) {
  // Declared before the transaction, so it is destroyed after it: the signals are let through only
  // once the commit or the rollback is over.
  SignalsHeld held;
  // The write may set both ids before its commit fails. Without these copies, later events would
  // refer to rows that were rolled back.
  const std::int64_t session = sessionId_, computation = lastComputation_;
  try {
    sql::Transaction t(*db_);
    write();
    t.commit();
    return true;
  } catch (const sql::SqlError& e) {
    // What the write set aside for the next one did not happen.
    sessionId_ = session;
    lastComputation_ = computation;
    if (!failureTold_) {
      failureTold_ = true;
      failure_ = std::string(" The journal ") + kJournalFile + " could not be written (" +
                 reasonFor(e) + "). Play goes on ...";
    }
    return false;
  }
}

bool MarketJournal::record(const std::function<void()>& write) { return transact(write); }

// Writes the waiting events oldest first and stops at the first failure. With a start and a commit
// waiting, a start that fails again keeps the commit from being tried, since it would have no
// session row to refer to. An event leaves the queue only after its transaction is committed.
bool MarketJournal::writePending() {
  while (!pending_.empty()) {
    if (!transact(pending_.front())) return false;
    pending_.erase(pending_.begin());
  }
  // A later failure is told again.
  failureTold_ = false;
  return true;
}

// The closure may run much later than the event, so it must own its data: no references to the
// market, the session or the caller's locals.
void MarketJournal::recordEvent(std::function<void()> write) {
  pending_.push_back(std::move(write));
  writePending();
}

// Takes the latest time among the session's computations and commits, or started_at when it has
// neither. Every session without an end is matched, so this has to run before a new session is
// started on this journal.
void MarketJournal::markAbandonedSessions() {
  // Its last event is the best word the journal has for when such a session ended.
  record([&] {
    sql::Statement mark(*db_,
                        "UPDATE sessions SET ended_how = 'unanswered', ended_at = "
                        "coalesce((SELECT max(t) FROM (SELECT computed_at AS t FROM computations c"
                        " WHERE c.session_id = sessions.session_id UNION ALL SELECT committed_at"
                        " FROM commits k WHERE k.session_id = sessions.session_id)), started_at)"
                        " WHERE ended_how IS NULL");
    mark.run();
  });
}

// Inserts the computation with its full snapshot, then its store rows, and returns the new id. A
// parent of 0 means there is none and is stored as NULL. It needs sessionId_ to be set already and
// a transaction opened by the caller.
std::int64_t MarketJournal::insertComputation(const char* kind, std::int64_t parent,
                                              int computation, bool gameFinished,
                                              const std::string& at, const AreaSnapshot& snapshot) {
  sql::Statement insert(*db_,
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
  // The period is read from the first store's history record, while the computation number beside
  // it is the caller's own count.
  insert.bind(5, static_cast<int>(historyRecordOf(snapshot, 1).periodNumber));
  insert.bind(6, gameFinished ? 1 : 0).bind(7, at);
  insert.bind(8, snapshot.systemLog).bind(9, snapshot.activitySummaries);
  insert.bind(10, snapshot.storeRecords).bind(11, snapshot.workingDecisions);
  insert.bind(12, snapshot.submittedDecisions).bind(13, snapshot.historyRecords);
  insert.run();
  // Read before the store rows go in, because each further insert on this connection can change
  // the last row id.
  const std::int64_t id = sqlite3_last_insert_rowid(db_->get());
  insertStoreResults(*db_, id, snapshot);
  return id;
}

void MarketJournal::onMarketStarted(const MarketState& market, const SessionState& session) {
  // A new session is journaled afresh, even after a failure in the one before: it does not
  // build on that one's periods.
  sessionStarted_ = true;
  sessionId_ = 0;
  lastComputation_ = 0;
  pending_.clear();
  failureTold_ = false;

  // Everything the event writes is taken now: a write that fails is tried again later, when
  // the market has moved on.
  struct Start {
    std::string at, letter, startDate, startTime, factors, runDate, runTime;
    int storeCount, gameLength, computation;
    bool continuing, gameFinished;
    OneBased<std::string, 4> managers{};
    AreaSnapshot snapshot;
    std::optional<WorkingValues> values;
    std::optional<std::string> grewFrom;
  };
  auto e = std::make_shared<Start>();
  const int area = session.areaIndex();
  // Each area takes four consecutive summaries counted from 1, so area index 2 begins at element
  // 9. The start date and time found there help to recognise the market again when it is loaded.
  const ActivitySummaryRecord& first =
      market.activitySummaries[static_cast<std::size_t>(area * 4 + 1)];
  e->at = now();
  e->letter = std::string(1, session.areaLetter);
  e->startDate = first.startDate.text();
  e->startTime = first.startTime.text();
  e->factors = factorFingerprint(market.factors);
  e->runDate = session.startDate;
  e->runTime = session.startTime;
  e->storeCount = session.storeCount;
  e->gameLength = session.gameLength;
  // The state at a start is the outcome of the period before the current one: with currentPeriod 1
  // this is computation 0.
  e->computation = session.currentPeriod - 1;
  e->continuing = session.continuingMarket;
  e->gameFinished = session.gameFinished;
  for (int s = 1; s <= session.storeCount; ++s) e->managers[s] = trimmed(session.managerName[s]);
  e->snapshot = snapshotOf(market, area, session.storeCount);
  // A continuing market leaves this empty, and insertWorkingValues then writes no rows for its
  // loaded state.
  if (!session.continuingMarket) e->values = session.lastComputation;
  e->grewFrom = filebaseAreaFingerprint(directory_, session.areaLetter, session.storeCount);

  recordEvent([this, e] {
    // Periods left unsaved in this area that the users did not take back are past now: the
    // area is played from the filebase again.
    sql::Statement supersede(*db_,
                             "UPDATE sessions SET resolution = 'superseded', resolved_at = ?"
                             " WHERE resolution IS NULL AND ended_how = 'unanswered' AND"
                             " market_id IN (SELECT market_id FROM markets WHERE area = ?)");
    supersede.bind(1, e->at).bind(2, e->letter).run();

    std::int64_t marketId = 0;
    std::int64_t parent = 0;
    if (e->continuing) {
      // The computation whose history the filebase gave back: the market goes on from it.
      // An earlier session's state as loaded holds that history too, when the session
      // computed nothing or its periods were discarded; it counts only where no computation
      // does (a market the journal first met in the filebase).
      sql::Statement find(*db_,
                          "SELECT c.computation_id, m.market_id FROM computations c"
                          " JOIN sessions s ON s.session_id = c.session_id"
                          " JOIN markets m ON m.market_id = s.market_id"
                          " WHERE m.area = ? AND m.start_date = ? AND m.start_time = ?"
                          " AND m.stores = ? AND c.history_records = ?"
                          " ORDER BY c.kind = 'loaded', c.computation_id DESC LIMIT 1");
      // The sort key c.kind = 'loaded' is 0 for computed states and 1 for loaded ones, so computed
      // states come first, the newest leading. If period computation 7 and loaded computation 9
      // both match, 7 becomes the parent.
      find.bind(1, e->letter).bind(2, e->startDate).bind(3, e->startTime);
      find.bind(4, e->storeCount).bind(5, e->snapshot.historyRecords);
      if (find.step()) {
        parent = find.integer(0);
        marketId = find.integer(1);
      }
    }
    // Reached by a new market and by a continuing one for which no stored history matched; origin
    // tells the two apart. Managers are written only here, so a market found again keeps the names
    // it was first recorded with.
    if (marketId == 0) {
      sql::Statement insert(*db_,
                            "INSERT INTO markets (area, stores, game_length, start_date,"
                            " start_time, origin, factors_sha256, recorded_at)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
      insert.bind(1, e->letter).bind(2, e->storeCount);
      insert.bind(3, e->gameLength).bind(4, e->startDate).bind(5, e->startTime);
      insert.bind(6, std::string_view(e->continuing ? "loaded" : "new"));
      insert.bind(7, e->factors).bind(8, e->at);
      insert.run();
      marketId = sqlite3_last_insert_rowid(db_->get());
      sql::Statement manager(*db_,
                             "INSERT INTO managers (market_id, store, name) VALUES (?, ?, ?)");
      for (int s = 1; s <= e->storeCount; ++s) {
        manager.reset();
        manager.bind(1, marketId).bind(2, s).bind(3, e->managers[s]).run();
      }
    }

    sql::Statement insert(*db_,
                          "INSERT INTO sessions (market_id, run_date, run_time, continued,"
                          " started_at, grew_from) VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, marketId).bind(2, e->runDate).bind(3, e->runTime);
    insert.bind(4, e->continuing ? 1 : 0).bind(5, e->at);
    if (e->grewFrom) {
      insert.bind(6, *e->grewFrom);
    } else {
      insert.bindNull(6);
    }
    insert.run();
    // Must be set before insertComputation, which files its row under this id.
    sessionId_ = sqlite3_last_insert_rowid(db_->get());
    lastComputation_ = insertComputation(e->continuing ? "loaded" : "opening", parent,
                                         e->computation, e->gameFinished, e->at, e->snapshot);
    insertWorkingValues(*db_, lastComputation_, e->values);
  });
}

// Keeps one store's submitted decisions twice in a row: as the encoded record and as separate
// columns. Record, period and time are taken now, so a delayed write still shows the moment of the
// commit.
void MarketJournal::onCommitted(const MarketState& market, const SessionState& session, int store) {
  if (!sessionStarted_) return;
  const auto decisions = market.submittedDecisions[static_cast<std::size_t>(store)].encode();
  const int period = session.currentPeriod;
  recordEvent([this, decisions, period, store, at = now()] {
    std::string sqlText = "INSERT INTO commits (session_id, period, store, committed_at, decisions";
    std::string values = "?, ?, ?, ?, ?";
    for (const RecordField* f : decisionColumns()) {
      sqlText += ", " + columnName(*f);
      values += ", ?";
    }
    sql::Statement insert(*db_, sqlText + ") VALUES (" + values + ")");
    insert.bind(1, sessionId_).bind(2, period).bind(3, store);
    insert.bind(4, at).bind(5, decisions);
    // Five fixed columns come first, so the decision columns start at parameter 6, in the order in
    // which decisionColumns named them above.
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
  if (!sessionStarted_) return;
  // Shared pointers keep copies of the closure cheap while it waits, as the snapshot holds the
  // area's whole state.
  auto snapshot =
      std::make_shared<AreaSnapshot>(snapshotOf(market, session.areaIndex(), session.storeCount));
  auto values = std::make_shared<std::optional<WorkingValues>>(session.lastComputation);
  recordEvent([this, snapshot, values, period, finished = session.gameFinished, at = now()] {
    // The old lastComputation_ is passed as the parent before the new id replaces it, which chains
    // the periods. It is read when the write runs, so a period queued behind another gets the
    // right parent.
    lastComputation_ =
        insertComputation("period", lastComputation_, period, finished, at, *snapshot);
    insertWorkingValues(*db_, lastComputation_, *values);
  });
}

// Clearing sessionStarted_ first makes commits, computations or a second end ignored until another
// market starts.
void MarketJournal::onSessionEnded(const MarketState&, const SessionState&, bool saved) {
  if (!sessionStarted_) return;
  sessionStarted_ = false;
  // The events still waiting go first, when they can; the end is written in any case, so
  // that the session is never taken for one that ended without its save question.
  writePending();
  pending_.clear();
  // The start never reached the disk, so there is no session row to close.
  if (sessionId_ == 0) return;
  // Capturing by reference works here because record runs the write before it returns and does not
  // queue it.
  record([&] {
    sql::Statement end(*db_,
                       "UPDATE sessions SET ended_at = ?, ended_how = ? WHERE session_id = ?");
    end.bind(1, now()).bind(2, std::string_view(saved ? "saved" : "discarded"));
    end.bind(3, sessionId_).run();
  });
}

}  // namespace blax
