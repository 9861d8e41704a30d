#include "journal/journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <utility>

#include "filebase/filebase.h"
#include "filebase/shared_folder.h"
#include "journal/fingerprint.h"
#include "journal/recovery.h"
#include "journal/schema.h"
#include "records/working_values.h"

namespace blax {

namespace {

// What the journal's state on disk calls for.
enum class Verdict { kUsable, kDamaged, kLaterVersion, kUnavailable };

// On a local disk: a write-ahead log, checkpointed every 128 pages and cut back afterwards, so
// a whole game stays small on disk. Its index lives in memory shared on one machine, which a
// file server cannot give: there, a rollback journal, each commit synced.
constexpr const char* kLocalSettings =
    "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;"
    "PRAGMA wal_autocheckpoint = 128; PRAGMA journal_size_limit = 524288;";
constexpr const char* kNetworkSettings =
    "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;";

// Applies the settings of the file system and says, for a network one, which mode the journal
// keeps there (once, at opening).
std::string applySettings(sql::Database& db, const FileSystemKind& fs) {
  db.exec(fs.network ? kNetworkSettings : kLocalSettings);
  if (!fs.network) return {};
  const std::string mode = db.text("PRAGMA journal_mode");
  return std::string(" The journal ") + kJournalFile + " is on a network disk (" +
         std::string(fs.name) +
         "): " + (mode == "wal" ? "write-ahead log kept" : "rollback journal") + " ...";
}

// In a folder shared with a group, the journal is made by this program, readable and writable
// by the group whatever the umask: SQLite would make it for its creator alone, and gives its
// log and index the journal's own mode. A link or any entry in the way is left to SQLite,
// which refuses it.
void makeSharedJournal(const std::filesystem::path& path, const FolderSharing& sharing) {
  if (!sharing.shared) return;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return;
  shareCreatedFile(fd, sharing);
  ::close(fd);
}

// The journal's log and index, made by SQLite beside it, take the folder's group too.
void shareJournalFiles(const std::filesystem::path& path, const FolderSharing& sharing) {
  if (!sharing.shared) return;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::path file = path;
    file += suffix;
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
      shareCreatedFile(file, sharing);
    }
  }
}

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

// What a quick check's line says: SQLite could not read a page for a reason other than the
// page itself ("unable to get the page. error code=266": an I/O error).
bool passingFailure(const std::string& line) {
  const auto at = line.find("error code=");
  if (at == std::string::npos) return false;
  const int code = std::atoi(line.c_str() + at + 11) & 0xff;
  return code != SQLITE_CORRUPT && code != SQLITE_NOTADB;
}

// The bounded check at opening: the header, the schema to the letter, and the small tables
// that every start reads (markets, managers, sessions). The tables of computations and
// commits grow with every period played; SQLite still finds damage in them as it reads them,
// and `blaxexport --check` checks them whole.
Verdict inspect(sql::Database& db, int busyTimeoutMs, int& version, std::string& reason) {
  try {
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
      reason = "read-only";
      return Verdict::kUnavailable;
    }
    db.exec("PRAGMA busy_timeout = " + std::to_string(busyTimeoutMs));
    const std::int64_t application = db.integer("PRAGMA application_id");
    version = static_cast<int>(db.integer("PRAGMA user_version"));
    if (application != kJournalApplicationId) {
      // An empty database (a file of no bytes, or one that was never given its tables) is
      // made a journal; any other database is not one.
      const bool empty =
          application == 0 && version == 0 && db.integer("SELECT count(*) FROM sqlite_schema") == 0;
      return empty ? Verdict::kUsable : Verdict::kDamaged;
    }
    if (version > kJournalVersion) return Verdict::kLaterVersion;
    if (version < 1 || !schemaDifference(db, version).empty()) return Verdict::kDamaged;
    for (const char* table : {"markets", "managers", "sessions"}) {
      sql::Statement check(db, std::string("PRAGMA quick_check(") + table + ")");
      while (check.step()) {
        const std::string line = check.text(0);
        if (line == "ok") continue;
        if (passingFailure(line)) {
          reason = "I/O error";
          return Verdict::kUnavailable;
        }
        return Verdict::kDamaged;
      }
    }
    return Verdict::kUsable;
  } catch (const sql::SqlError& e) {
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
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

std::string trimmed(const std::string& name) {
  const auto last = name.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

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

std::string journalFailureReason(const sql::SqlError& error) {
  return sql::reasonOf(error.code(), error.systemErrno());
}

std::unique_ptr<MarketJournal> MarketJournal::open(const std::filesystem::path& directory,
                                                   JournalOpening& opening,
                                                   JournalOptions options) {
  const std::filesystem::path path = directory / kJournalFile;
  const std::string busy = "PRAGMA busy_timeout = " + std::to_string(options.busyTimeoutMs);
  const FolderSharing sharing = folderSharing(directory);
  const FileSystemKind fs = fileSystemKind(directory);
  // The journal is opened where it lies: a link put in its place is refused.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
  opening = JournalOpening{};
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    opening = {JournalOpening::Kind::kUnavailable,
               std::string(" The journal ") + kJournalFile +
                   " is a link: it is not used. Play goes on ...",
               {}};
    return nullptr;
  }
  if (std::filesystem::exists(path, ec)) {
    Verdict verdict = Verdict::kUnavailable;
    int version = 0;
    std::string reason;
    try {
      auto db = std::make_unique<sql::Database>(path, flags, options.vfs);
      verdict = inspect(*db, options.busyTimeoutMs, version, reason);
      if (verdict == Verdict::kUsable) {
        opening.message = applySettings(*db, fs);
        try {
          upgradeJournal(*db, version);
        } catch (const sql::SqlError& e) {
          // Rows that the tables of this version refuse: figures no game wrote.
          if (e.code() != SQLITE_CONSTRAINT) throw;
          verdict = Verdict::kDamaged;
        }
        if (verdict == Verdict::kUsable) {
          shareJournalFiles(path, sharing);
          auto journal =
              std::unique_ptr<MarketJournal>(new MarketJournal(std::move(db), directory, options));
          journal->markAbandonedSessions();
          return journal;
        }
      }
    } catch (const sql::SqlError& e) {
      verdict = e.code() == SQLITE_NOTADB || e.code() == SQLITE_CORRUPT ? Verdict::kDamaged
                                                                        : Verdict::kUnavailable;
      reason = journalFailureReason(e);
    }
    if (verdict == Verdict::kUnavailable) {
      opening = {JournalOpening::Kind::kUnavailable, unavailableMessage(reason), {}};
      return nullptr;
    }
    const std::filesystem::path aside = asideName(path);
    if (aside.empty() || !moveAside(path, aside)) {
      opening = {JournalOpening::Kind::kUnavailable,
                 std::string(" The journal ") + kJournalFile +
                     " is damaged and cannot be moved aside. Play goes on ...",
                 {}};
      return nullptr;
    }
    const std::string said = movedAsideMessage(verdict, aside);
    opening = {JournalOpening::Kind::kMovedAside, said, said};
  }

  try {
    makeSharedJournal(path, sharing);
    auto db = std::make_unique<sql::Database>(path, flags | SQLITE_OPEN_CREATE, options.vfs);
    db->exec(busy);
    const std::string said = applySettings(*db, fs);
    upgradeJournal(*db, 0);
    if (sharing.shared) {
      shareJournalFiles(path, sharing);
    } else {
      // Elsewhere the journal and its log and index take the filebase files' group and mode,
      // so that whoever may write the filebase may write the journal.
      for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path file = path;
        file += suffix;
        shareLikeFilebaseFiles(directory, file);
      }
    }
    if (opening.kind != JournalOpening::Kind::kMovedAside) {
      opening.kind = JournalOpening::Kind::kCreated;
      opening.message = said;
    }
    return std::unique_ptr<MarketJournal>(new MarketJournal(std::move(db), directory, options));
  } catch (const sql::SqlError& e) {
    opening.kind = JournalOpening::Kind::kUnavailable;
    opening.message = unavailableMessage(journalFailureReason(e));
    return nullptr;
  }
}

std::string fullCheck(const std::filesystem::path& journal) {
  try {
    sql::Database db(journal, SQLITE_OPEN_READONLY);
    db.setStatementLimit(std::chrono::hours(1));
    db.exec("PRAGMA busy_timeout = 3000");
    if (db.integer("PRAGMA application_id") != kJournalApplicationId) {
      return "this is not a BLAX market journal";
    }
    const int version = static_cast<int>(db.integer("PRAGMA user_version"));
    if (version < 1 || version > kJournalVersion) {
      return "the journal is of version " + std::to_string(version) +
             ", this program reads versions 1 to " + std::to_string(kJournalVersion);
    }
    if (const std::string d = schemaDifference(db, version); !d.empty()) {
      return "the journal's tables are not its own (" + d + ")";
    }
    sql::Statement check(db, "PRAGMA integrity_check(1)");
    const std::string first = check.step() ? check.text(0) : "ok";
    if (first == "ok") return {};
    if (passingFailure(first)) return "could not be read (I/O error)";
    return "the journal is damaged";
  } catch (const sql::SqlError& e) {
    return e.what();
  }
}

MarketJournal::MarketJournal(std::unique_ptr<sql::Database> db, std::filesystem::path directory,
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

std::optional<std::string> MarketJournal::takeFailureMessage() {
  return std::exchange(failure_, {});
}

bool MarketJournal::transact(const std::function<void()>& write) {
  SignalsHeld held;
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

bool MarketJournal::writePending() {
  while (!pending_.empty()) {
    if (!transact(pending_.front())) return false;
    pending_.erase(pending_.begin());
  }
  // A later failure is told again.
  failureTold_ = false;
  return true;
}

void MarketJournal::recordEvent(std::function<void()> write) {
  pending_.push_back(std::move(write));
  writePending();
}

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
  insert.bind(5, static_cast<int>(historyRecordOf(snapshot, 1).periodNumber));
  insert.bind(6, gameFinished ? 1 : 0).bind(7, at);
  insert.bind(8, snapshot.systemLog).bind(9, snapshot.activitySummaries);
  insert.bind(10, snapshot.storeRecords).bind(11, snapshot.workingDecisions);
  insert.bind(12, snapshot.submittedDecisions).bind(13, snapshot.historyRecords);
  insert.run();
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
  e->computation = session.currentPeriod - 1;
  e->continuing = session.continuingMarket;
  e->gameFinished = session.gameFinished;
  for (int s = 1; s <= session.storeCount; ++s) e->managers[s] = trimmed(session.managerName[s]);
  e->snapshot = snapshotOf(market, area, session.storeCount);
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
      find.bind(1, e->letter).bind(2, e->startDate).bind(3, e->startTime);
      find.bind(4, e->storeCount).bind(5, e->snapshot.historyRecords);
      if (find.step()) {
        parent = find.integer(0);
        marketId = find.integer(1);
      }
    }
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
    sessionId_ = sqlite3_last_insert_rowid(db_->get());
    lastComputation_ = insertComputation(e->continuing ? "loaded" : "opening", parent,
                                         e->computation, e->gameFinished, e->at, e->snapshot);
    insertWorkingValues(*db_, lastComputation_, e->values);
  });
}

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
  auto snapshot =
      std::make_shared<AreaSnapshot>(snapshotOf(market, session.areaIndex(), session.storeCount));
  auto values = std::make_shared<std::optional<WorkingValues>>(session.lastComputation);
  recordEvent([this, snapshot, values, period, finished = session.gameFinished, at = now()] {
    lastComputation_ =
        insertComputation("period", lastComputation_, period, finished, at, *snapshot);
    insertWorkingValues(*db_, lastComputation_, *values);
  });
}

void MarketJournal::onSessionEnded(const MarketState&, const SessionState&, bool saved) {
  if (!sessionStarted_) return;
  sessionStarted_ = false;
  // The events still waiting go first, when they can; the end is written in any case, so
  // that the session is never taken for one that ended without its save question.
  writePending();
  pending_.clear();
  if (sessionId_ == 0) return;
  record([&] {
    sql::Statement end(*db_,
                       "UPDATE sessions SET ended_at = ?, ended_how = ? WHERE session_id = ?");
    end.bind(1, now()).bind(2, std::string_view(saved ? "saved" : "discarded"));
    end.bind(3, sessionId_).run();
  });
}

}  // namespace blax
