#pragma once
// The few pieces of SQLite's C API the journal uses, owned by small handles so that every
// connection and statement is closed on every way out. A failed call throws SqlError; the
// journal catches it where an event is recorded and turns it into one message.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace blax::sql {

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

class Database {
 public:
  // flags: SQLITE_OPEN_READWRITE, SQLITE_OPEN_CREATE, SQLITE_OPEN_READONLY; vfs empty for the
  // default one.
  Database(const std::filesystem::path& path, int flags, const std::string& vfs = "");
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  Database(Database&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

  sqlite3* get() const { return db_; }
  // Runs one or more statements that return nothing the caller needs.
  void exec(std::string_view sql);
  // The first column of the first row as an integer (a pragma's value, a count).
  std::int64_t integer(std::string_view sql);
  std::string text(std::string_view sql);
  [[noreturn]] void fail(int code, std::string_view doing) const;

 private:
  sqlite3* db_ = nullptr;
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
