/*
 * Wraps SQLite connections, statements and transactions in objects that release what they hold and
 * report failures by throwing SqlError. A connection reads its file through a ReadWatch, a VFS
 * that passes calls on and counts failed reads; Database::fail uses the count to tell a failing
 * disk from damaged content. While SQL runs, SQLite calls Database::progress, which can stop a
 * statement that runs too long or keeps a terminating signal waiting. A Statement refers to its
 * Database and must be gone before it, and a Transaction rolls back unless commit succeeded.
 */
#include "journal/sqlite.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace blax::sql {

namespace {

// The virtual machine's steps between two looks at the clock.
constexpr int kProgressSteps = 10000;

// sigpending reports signals that are blocked and waiting, so this finds a signal only while the
// program holds it back. If the query fails, the answer is no and the statement goes on.
bool terminatingSignalWaits() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    if (sigismember(&pending, sig) == 1) return true;
  }
  return false;
}

}  // namespace

// The order of the tests decides, and the system's error often says more than SQLite's code:
// SQLITE_IOERR with ENOSPC gives "disk full", not "I/O error". The mask reduces an extended code
// to its primary one, as 266 to 10.
std::string reasonOf(int code, int system) {
  code &= 0xff;
  if (code == SQLITE_FULL || system == ENOSPC || system == EDQUOT) return "disk full";
  if (code == SQLITE_READONLY || system == EROFS) return "read-only";
  if (system == EACCES || system == EPERM || code == SQLITE_PERM) return "no access";
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return "in use";
  if (code == SQLITE_CANTOPEN) return "cannot open";
  if (code == SQLITE_IOERR) return "I/O error";
  if (code == SQLITE_INTERRUPT) return "took too long";
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) return "damaged";
  if (code == SQLITE_NOMEM) return "out of memory";
  return sqlite3_errstr(code);
}

namespace {

std::string userText(int code, int system) {
  code &= 0xff;
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) return "the journal is damaged";
  // A missing table or column shows up as SQLITE_ERROR when a statement is prepared, hence the
  // wording about a journal of another kind.
  if (code == SQLITE_ERROR || code == SQLITE_SCHEMA || code == SQLITE_AUTH) {
    return "the journal is not one this program can read";
  }
  return "could not be read (" + reasonOf(code, system) + ")";
}

}  // namespace

// A VFS of the connection's own over the one it reads through, that counts the reads that
// fail with an I/O error: every call goes to the file below.
class ReadWatch {
 public:
  // An empty name selects SQLite's default VFS. If none is found or the registration fails, name()
  // gives null and the caller has to open without the watch.
  explicit ReadWatch(const std::string& below) {
    real_ = sqlite3_vfs_find(below.empty() ? nullptr : below.c_str());
    if (real_ == nullptr) return;
    char name[64];
    // The object's address makes the name unique among the watches alive in the process, so each
    // has its own count.
    std::snprintf(name, sizeof name, "blax-read-watch-%p", static_cast<void*>(this));
    name_ = name;
    vfs_ = *real_;
    vfs_.zName = name_.c_str();
    // SQLite allocates this many bytes for a file handle: the File header, followed by the room
    // the VFS below asks for.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    // This replaces the copied pAppData of the VFS below. The forwarders therefore pass real(v)
    // on, so that the VFS below receives its own structure.
    vfs_.pAppData = this;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &ReadWatch::open;
    // Everything else is the VFS below's, called as itself.
    vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int d) {
      return real(v)->xDelete(real(v), n, d);
    };
    vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* r) {
      return real(v)->xAccess(real(v), n, f, r);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
      return real(v)->xFullPathname(real(v), n, size, out);
    };
    vfs_.xDlOpen = [](sqlite3_vfs* v, const char* n) { return real(v)->xDlOpen(real(v), n); };
    vfs_.xDlError = [](sqlite3_vfs* v, int n, char* out) { real(v)->xDlError(real(v), n, out); };
    vfs_.xDlSym = [](sqlite3_vfs* v, void* h, const char* n) {
      return real(v)->xDlSym(real(v), h, n);
    };
    vfs_.xDlClose = [](sqlite3_vfs* v, void* h) { real(v)->xDlClose(real(v), h); };
    vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
      return real(v)->xRandomness(real(v), n, out);
    };
    vfs_.xSleep = [](sqlite3_vfs* v, int us) { return real(v)->xSleep(real(v), us); };
    vfs_.xCurrentTime = [](sqlite3_vfs* v, double* t) { return real(v)->xCurrentTime(real(v), t); };
    vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
      return real(v)->xGetLastError(real(v), n, out);
    };
    // Version 2 and 3: the time in milliseconds, and the system calls (tests replace them).
    vfs_.iVersion = std::min(real_->iVersion, 2);
    // A VFS of version 1 lacks this member. The cap at 2 keeps SQLite from using the system call
    // members of version 3, which were copied with the structure.
    if (vfs_.iVersion >= 2) {
      vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
        return real(v)->xCurrentTimeInt64(real(v), t);
      };
    }
    // The 0 keeps it from becoming the default, so a connection uses it only by asking for its
    // name.
    registered_ = sqlite3_vfs_register(&vfs_, 0) == SQLITE_OK;
  }
  ~ReadWatch() {
    if (registered_) sqlite3_vfs_unregister(&vfs_);
  }
  // SQLite holds a pointer to vfs_, and vfs_ holds pointers to name_ and to this object, so a copy
  // would point into the original.
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;

  // Empty when no VFS could be made: the connection then reads through the one below.
  const char* name() const { return registered_ ? name_.c_str() : nullptr; }
  int failedReads() const { return failedReads_; }

 private:
  // The base must come first, because SQLite's sqlite3_file pointer is cast to File. The handle of
  // the file below begins right behind: with 8-byte pointers File takes 16 bytes, and real()
  // points to byte 16.
  struct File {
    sqlite3_file base;
    ReadWatch* owner;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* fileOf(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_vfs* real(sqlite3_vfs* v) { return static_cast<ReadWatch*>(v->pAppData)->real_; }
  static sqlite3_file* below(sqlite3_file* f) { return fileOf(f)->real(); }

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    ReadWatch& self = *static_cast<ReadWatch*>(vfs->pAppData);
    File* f = fileOf(file);
    // SQLite calls xClose when pMethods is set, even after a failed open. It stays null until the
    // file below is open.
    f->base.pMethods = nullptr;
    f->owner = &self;
    const int rc = self.real_->xOpen(self.real_, name, f->real(), flags, outFlags);
    if (rc != SQLITE_OK || f->real()->pMethods == nullptr) return rc;
    // The table is made at the first file opened and shared by the later ones. The forwarders look
    // up the methods through the file's own handle below, not through this first table.
    if (self.realMethods_ == nullptr) self.wrap(f->real()->pMethods);
    file->pMethods = &self.methods_;
    return SQLITE_OK;
  }

  void wrap(const sqlite3_io_methods* real) {
    realMethods_ = real;
    methods_ = *real;
    // Memory-mapped reads would pass by xRead: they are left out (version 2 has none).
    methods_.iVersion = std::min(real->iVersion, 2);
    methods_.xClose = [](sqlite3_file* p) { return below(p)->pMethods->xClose(below(p)); };
    methods_.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) {
      const int rc = below(p)->pMethods->xRead(below(p), b, n, o);
      // A short read is the normal outcome of reading past the end of a file and is not counted as
      // a failure.
      if ((rc & 0xff) == SQLITE_IOERR && rc != SQLITE_IOERR_SHORT_READ) {
        ++fileOf(p)->owner->failedReads_;
      }
      return rc;
    };
    methods_.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
      return below(p)->pMethods->xWrite(below(p), b, n, o);
    };
    methods_.xTruncate = [](sqlite3_file* p, sqlite3_int64 n) {
      return below(p)->pMethods->xTruncate(below(p), n);
    };
    methods_.xSync = [](sqlite3_file* p, int f) { return below(p)->pMethods->xSync(below(p), f); };
    methods_.xFileSize = [](sqlite3_file* p, sqlite3_int64* n) {
      return below(p)->pMethods->xFileSize(below(p), n);
    };
    methods_.xLock = [](sqlite3_file* p, int l) { return below(p)->pMethods->xLock(below(p), l); };
    methods_.xUnlock = [](sqlite3_file* p, int l) {
      return below(p)->pMethods->xUnlock(below(p), l);
    };
    methods_.xCheckReservedLock = [](sqlite3_file* p, int* r) {
      return below(p)->pMethods->xCheckReservedLock(below(p), r);
    };
    methods_.xFileControl = [](sqlite3_file* p, int op, void* a) {
      return below(p)->pMethods->xFileControl(below(p), op, a);
    };
    methods_.xSectorSize = [](sqlite3_file* p) {
      return below(p)->pMethods->xSectorSize(below(p));
    };
    methods_.xDeviceCharacteristics = [](sqlite3_file* p) {
      return below(p)->pMethods->xDeviceCharacteristics(below(p));
    };
    // The shared memory methods, used for write-ahead logging, exist from version 2 on. Over a
    // version 1 file the table keeps version 1, and SQLite does not call them.
    if (real->iVersion >= 2) {
      methods_.xShmMap = [](sqlite3_file* p, int r, int sz, int e, void volatile** m) {
        return below(p)->pMethods->xShmMap(below(p), r, sz, e, m);
      };
      methods_.xShmLock = [](sqlite3_file* p, int o, int n, int fl) {
        return below(p)->pMethods->xShmLock(below(p), o, n, fl);
      };
      methods_.xShmBarrier = [](sqlite3_file* p) { below(p)->pMethods->xShmBarrier(below(p)); };
      methods_.xShmUnmap = [](sqlite3_file* p, int d) {
        return below(p)->pMethods->xShmUnmap(below(p), d);
      };
    }
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  std::string name_;
  bool registered_ = false;
  const sqlite3_io_methods* realMethods_ = nullptr;
  sqlite3_io_methods methods_{};
  // Grows over the whole life of the connection and is not set back between statements.
  int failedReads_ = 0;
};

// A result other than 0 makes SQLite end the statement with SQLITE_INTERRUPT. Past the limit this
// happens regardless; a waiting signal counts only once kGiveWayAfter has passed, so short
// statements are not cut off by it.
int Database::progress(void* self) {
  const auto* db = static_cast<const Database*>(self);
  const auto ran = std::chrono::steady_clock::now() - db->started_;
  if (ran > db->limit_) return 1;
  return ran > kGiveWayAfter && terminatingSignalWaits() ? 1 : 0;
}

Database::Database(const std::filesystem::path& path, int flags, const std::string& vfs)
    : watch_(std::make_unique<ReadWatch>(vfs)) {
  // The watch comes first; without it the connection goes straight to the VFS asked for, or to the
  // default one when the name is empty.
  const char* through = watch_->name() != nullptr ? watch_->name()
                        : vfs.empty()             ? nullptr
                                                  : vfs.c_str();
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, through);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which must be closed here because the
    // destructor does not run after a throwing constructor. The system error is read before the
    // handle goes.
    const int system = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError(rc & 0xff, system, userText(rc, system));
  }
  sqlite3_extended_result_codes(db_, 1);
  // These settings keep the SQL stored in a file from running triggers or views, and ordinary SQL
  // from writing to the schema tables directly. An SQLite that does not know one of them is
  // refused below.
  const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                          {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                          {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                          {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}};
  for (const auto& [option, value] : settings) {
    if (sqlite3_db_config(db_, option, value, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw SqlError(SQLITE_MISUSE, 0, "this SQLite cannot open a file defensively");
    }
  }
  // The handler keeps a pointer to this object, which must stay at its address while the
  // connection is open.
  sqlite3_progress_handler(db_, kProgressSteps, &Database::progress, this);
}

Database::~Database() {
  // Every statement is finalized by now; a connection that could not close still reads
  // through the watch, which then stays.
  if (db_ != nullptr && sqlite3_close(db_) != SQLITE_OK) static_cast<void>(watch_.release());
}

int Database::failedReads() const { return watch_->failedReads(); }

// Does not return: callers such as Statement::step rely on the throw. A read that failed can
// surface as SQLITE_CORRUPT, so once a failed read was counted, that code becomes SQLITE_IOERR
// with EIO, and the user reads "could not be read (I/O error)" instead of "the journal is
// damaged".
void Database::fail(int code, std::string_view) const {
  int system = sqlite3_system_errno(db_);
  if ((code & 0xff) == SQLITE_CORRUPT && failedReads() > 0) {
    code = SQLITE_IOERR;
    system = EIO;
  }
  throw SqlError(code & 0xff, system, userText(code, system));
}

// The copy supplies the terminating zero that sqlite3_exec needs and a string_view may lack. The
// text may hold several statements, as the schema steps do.
void Database::exec(std::string_view sql) {
  const std::string text(sql);
  startStatement();
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(rc, text.substr(0, 60));
}

// Gives 0 both for no row and for a NULL, so it suits queries such as count(*) where the two need
// no telling apart.
std::int64_t Database::integer(std::string_view sql) {
  Statement s(*this, sql);
  return s.step() ? s.integer(0) : 0;
}

std::string Database::text(std::string_view sql) {
  Statement s(*this, sql);
  return s.step() ? s.text(0) : std::string();
}

// The length is passed, so the text needs no terminating zero. Only the first statement of the
// text is compiled; further ones would be ignored.
Statement::Statement(const Database& db, std::string_view sql) : db_(db) {
  const int rc =
      sqlite3_prepare_v2(db.get(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) db.fail(rc, sql.substr(0, 60));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// Parameters count from 1, while the columns read after a step count from 0. Returning the
// statement allows binds to be chained.
Statement& Statement::bind(int i, std::int64_t v) {
  if (const int rc = sqlite3_bind_int64(stmt_, i, v); rc != SQLITE_OK) db_.fail(rc, "bind");
  return *this;
}

Statement& Statement::bind(int i, double v) {
  if (const int rc = sqlite3_bind_double(stmt_, i, v); rc != SQLITE_OK) db_.fail(rc, "bind");
  return *this;
}

Statement& Statement::bind(int i, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go right after the
  // call.
  const int rc =
      sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) db_.fail(rc, "bind");
  return *this;
}

Statement& Statement::bind(int i, std::span<const std::uint8_t> v) {
  // An empty blob is still a blob, not NULL.
  static const std::uint8_t kNothing = 0;
  // SQLite binds NULL for a null data pointer, which a NOT NULL column refuses; kNothing lends an
  // address while the length stays 0.
  const int rc = sqlite3_bind_blob(stmt_, i, v.empty() ? &kNothing : v.data(),
                                   static_cast<int>(v.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) db_.fail(rc, "bind");
  return *this;
}

Statement& Statement::bindNull(int i) {
  if (const int rc = sqlite3_bind_null(stmt_, i); rc != SQLITE_OK) db_.fail(rc, "bind");
  return *this;
}

bool Statement::step() {
  db_.startStatement();
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.fail(rc, sqlite3_sql(stmt_) != nullptr ? std::string_view(sqlite3_sql(stmt_)).substr(0, 60)
                                             : std::string_view("step"));
}

// The result of sqlite3_reset is ignored, since it repeats the error of the last step. Clearing
// the bindings turns a parameter that is not bound again into NULL instead of its old value.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

std::int64_t Statement::integer(int i) const { return sqlite3_column_int64(stmt_, i); }

double Statement::real(int i) const { return sqlite3_column_double(stmt_, i); }

// The length is asked for after the text, so that it counts the bytes of the converted form. A
// NULL comes back as an empty string; isNull tells the two apart.
std::string Statement::text(int i) const {
  const auto* p = sqlite3_column_text(stmt_, i);
  const int n = sqlite3_column_bytes(stmt_, i);
  return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p), n);
}

// SQLite's pointer holds only until the next step or reset, hence the copy. A blob of length 0
// also gives a null pointer and so an empty vector.
std::vector<std::uint8_t> Statement::blob(int i) const {
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
  const int n = sqlite3_column_bytes(stmt_, i);
  return p == nullptr ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(p, p + n);
}

// IMMEDIATE takes the write lock at once, so a journal in use is noticed here and not halfway
// through the changes.
Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  db_.startStatement();
  // The result is ignored: a destructor must not throw, and after some errors SQLite has already
  // rolled back by itself.
  if (!done_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Set after COMMIT has succeeded; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace blax::sql
