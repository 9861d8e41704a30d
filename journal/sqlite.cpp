#include "journal/sqlite.h"

#include <signal.h>

#include <cerrno>

namespace blax::sql {

namespace {

// The virtual machine's steps between two looks at the clock.
constexpr int kProgressSteps = 10000;

bool terminatingSignalWaits() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    if (sigismember(&pending, sig) == 1) return true;
  }
  return false;
}

}  // namespace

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
  if (code == SQLITE_ERROR || code == SQLITE_SCHEMA || code == SQLITE_AUTH) {
    return "the journal is not one this program can read";
  }
  return "could not be read (" + reasonOf(code, system) + ")";
}

}  // namespace

int Database::progress(void* self) {
  const auto* db = static_cast<const Database*>(self);
  const auto ran = std::chrono::steady_clock::now() - db->started_;
  if (ran > db->limit_) return 1;
  return ran > kGiveWayAfter && terminatingSignalWaits() ? 1 : 0;
}

Database::Database(const std::filesystem::path& path, int flags, const std::string& vfs) {
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX,
                                 vfs.empty() ? nullptr : vfs.c_str());
  if (rc != SQLITE_OK) {
    const int system = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqlError(rc & 0xff, system, userText(rc, system));
  }
  sqlite3_extended_result_codes(db_, 1);
  const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                          {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                          {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                          {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}};
  for (const auto& [option, value] : settings) {
    if (sqlite3_db_config(db_, option, value, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw SqlError(SQLITE_MISUSE, 0, "this SQLite cannot open a file defensively");
    }
  }
  sqlite3_progress_handler(db_, kProgressSteps, &Database::progress, this);
}

Database::~Database() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

void Database::fail(int code, std::string_view) const {
  const int system = sqlite3_system_errno(db_);
  throw SqlError(code & 0xff, system, userText(code, system));
}

void Database::exec(std::string_view sql) {
  const std::string text(sql);
  startStatement();
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(rc, text.substr(0, 60));
}

std::int64_t Database::integer(std::string_view sql) {
  Statement s(*this, sql);
  return s.step() ? s.integer(0) : 0;
}

std::string Database::text(std::string_view sql) {
  Statement s(*this, sql);
  return s.step() ? s.text(0) : std::string();
}

Statement::Statement(const Database& db, std::string_view sql) : db_(db) {
  const int rc =
      sqlite3_prepare_v2(db.get(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) db.fail(rc, sql.substr(0, 60));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int i, std::int64_t v) {
  if (const int rc = sqlite3_bind_int64(stmt_, i, v); rc != SQLITE_OK) db_.fail(rc, "bind");
  return *this;
}

Statement& Statement::bind(int i, double v) {
  if (const int rc = sqlite3_bind_double(stmt_, i, v); rc != SQLITE_OK) db_.fail(rc, "bind");
  return *this;
}

Statement& Statement::bind(int i, std::string_view v) {
  const int rc =
      sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) db_.fail(rc, "bind");
  return *this;
}

Statement& Statement::bind(int i, std::span<const std::uint8_t> v) {
  // An empty blob is still a blob, not NULL.
  static const std::uint8_t kNothing = 0;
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

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

std::int64_t Statement::integer(int i) const { return sqlite3_column_int64(stmt_, i); }

double Statement::real(int i) const { return sqlite3_column_double(stmt_, i); }

std::string Statement::text(int i) const {
  const auto* p = sqlite3_column_text(stmt_, i);
  const int n = sqlite3_column_bytes(stmt_, i);
  return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p), n);
}

std::vector<std::uint8_t> Statement::blob(int i) const {
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
  const int n = sqlite3_column_bytes(stmt_, i);
  return p == nullptr ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(p, p + n);
}

Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  db_.startStatement();
  if (!done_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.exec("COMMIT");
  done_ = true;
}

}  // namespace blax::sql
