// Opening the journal: the bounded check of what lies on the disk, the journal moved aside
// when SQLite proves it damaged, and the modes of a shared folder and of a file server.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "filebase/filebase.h"
#include "filebase/shared_folder.h"
#include "journal/journal.h"
#include "journal/schema.h"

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
         "): " + (mode == "wal" ? "write-ahead log kept." : "rollback journal.");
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
        if (passingFailure(line) || db.failedReads() > 0) {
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

}  // namespace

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
    if (passingFailure(first) || db.failedReads() > 0) return "could not be read (I/O error)";
    return "the journal is damaged";
  } catch (const sql::SqlError& e) {
    return e.what();
  }
}

MarketJournal::MarketJournal(std::unique_ptr<sql::Database> db, std::filesystem::path directory,
                             JournalOptions options)
    : db_(std::move(db)), directory_(std::move(directory)), options_(std::move(options)) {}
}  // namespace blax
