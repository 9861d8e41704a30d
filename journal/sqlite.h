#pragma once
// The few pieces of SQLite's C API the journal uses, owned by small handles so that every
// connection and statement is closed on every way out. A failed call throws SqlError; the
// journal catches it where an event is recorded and turns it into one message.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace blax::sql {

class ReadWatch;

// Why a call failed, in a user's words: "disk full", "read-only", "no access", "in use",
// "I/O error", "took too long", "damaged", ...
std::string reasonOf(int code, int systemErrno);

// what() is for the user as it stands: "could not be read (I/O error)", "the journal is
// damaged"; it never holds the statement's text.
class SqlError : public std::runtime_error {
 public:
  SqlError(int code, int systemErrno, const std::string& what)
      : std::runtime_error(what), code_(code), systemErrno_(systemErrno) {}
  int code() const { return code_; }  // the primary result code (SQLITE_FULL, ...)
  int systemErrno() const { return systemErrno_; }

 private:
  int code_;
  int systemErrno_;
};

// How long one statement may run before it is interrupted (SQLITE_INTERRUPT): no content of
// a file can keep a program busy longer. A statement that has run for kGiveWayAfter while a
// terminating signal waits (held back around a write) gives way to it too.
inline constexpr std::chrono::milliseconds kStatementLimit{4000};
inline constexpr std::chrono::milliseconds kGiveWayAfter{500};

class Database {
 public:
  // flags: SQLITE_OPEN_READWRITE, SQLITE_OPEN_CREATE, SQLITE_OPEN_READONLY; vfs empty for the
  // default one. The connection is defensive: no triggers, no views, an untrusted schema, and
  // no statement that could write the file's structure around SQLite (SQLITE_DBCONFIG_
  // DEFENSIVE), so that a file edited with the sqlite3 shell can run nothing of its own.
  Database(const std::filesystem::path& path, int flags, const std::string& vfs = "");
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  Database(Database&& other) noexcept = delete;

  sqlite3* get() const { return db_; }
  // Runs one or more statements that return nothing the caller needs.
  void exec(std::string_view sql);
  // The first column of the first row as an integer (a pragma's value, a count).
  std::int64_t integer(std::string_view sql);
  std::string text(std::string_view sql);
  [[noreturn]] void fail(int code, std::string_view doing) const;

  // The time a statement may run (kStatementLimit unless a test shortens it).
  void setStatementLimit(std::chrono::milliseconds limit) { limit_ = limit; }
  // Starts the clock of the statement about to run.
  void startStatement() const { started_ = std::chrono::steady_clock::now(); }
  // Reads of the file or its log that failed with an I/O error since it was opened. SQLite
  // calls some of them a damaged file ("database disk image is malformed"): while this is
  // not 0 a damage reported is taken for the I/O error it was.
  int failedReads() const;

 private:
  static int progress(void* self);

  std::unique_ptr<ReadWatch> watch_;
  sqlite3* db_ = nullptr;
  std::chrono::milliseconds limit_ = kStatementLimit;
  mutable std::chrono::steady_clock::time_point started_{};
};

class Statement {
 public:
  Statement(const Database& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1.
  Statement& bind(int i, std::int64_t v);
  Statement& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
  Statement& bind(int i, double v);
  Statement& bind(int i, std::string_view v);
  Statement& bind(int i, std::span<const std::uint8_t> v);
  Statement& bindNull(int i);
  // True while there is a row to read.
  bool step();
  // Runs a statement that returns no row.
  void run() {
    while (step()) {
    }
  }
  void reset();

  // Columns are numbered from 0.
  bool isNull(int i) const;
  std::int64_t integer(int i) const;
  double real(int i) const;
  std::string text(int i) const;
  std::vector<std::uint8_t> blob(int i) const;

 private:
  const Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE on construction; COMMIT by commit(); ROLLBACK when left without it.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace blax::sql
