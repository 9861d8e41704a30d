#pragma once
// The journal read and changed with SQLite's own calls and nothing of the journal's code, for
// the tests that look at what a journal holds.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "journal/snapshot.h"

namespace blax::testing {

using SqlRow = std::map<std::string, std::string>;

// Runs `sql` (any statements) on the database, read-write.
inline void exec(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
  sqlite3_close(h);
}

// Every row of a query, by column name; NULL as "NULL".
inline std::vector<SqlRow> query(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<SqlRow> rows;
  char* error = nullptr;
  sqlite3_exec(
      h, sql.c_str(),
      [](void* out, int n, char** values, char** names) {
        SqlRow row;
        for (int i = 0; i < n; ++i) row[names[i]] = values[i] ? values[i] : "NULL";
        static_cast<std::vector<SqlRow>*>(out)->push_back(row);
        return 0;
      },
      &rows, &error);
  EXPECT_EQ(error, nullptr) << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
  sqlite3_close(h);
  return rows;
}

// The first column of the first row ("" when there is none).
inline std::string one(const std::filesystem::path& db, const std::string& sql) {
  const auto rows = query(db, sql);
  return rows.empty() ? "" : rows.front().begin()->second;
}

// The first column of the first row as SQLite holds it: a whole number (-1 for no row), or a
// real number to the last bit.
inline std::int64_t count(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
  const std::int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(h);
  return n;
}

inline double real(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
  EXPECT_EQ(sqlite3_step(s), SQLITE_ROW) << sql;
  const double v = sqlite3_column_double(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(h);
  return v;
}

// Puts `cash` into the store's record of the latest computation numbered `computation`, as an
// edit of the blob with the sqlite3 shell's writefile/readfile would.
inline void setStoreCash(const std::filesystem::path& db, int computation, int store, double cash) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  const std::string where =
      " WHERE computation_id = (SELECT max(computation_id) FROM"
      " computations WHERE computation = " +
      std::to_string(computation) + ")";
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(h, ("SELECT store_records FROM computations" + where).c_str(), -1, &q,
                     nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  AreaSnapshot a;
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(q, 0));
  a.storeRecords.assign(p, p + sqlite3_column_bytes(q, 0));
  a.storeCount = static_cast<int>(a.storeRecords.size() / StoreDetailRecord::kSize);
  sqlite3_finalize(q);
  StoreDetailRecord r = storeRecordOf(a, store);
  r.cash = Real6::fromDouble(cash);
  const auto bytes = r.encode();
  std::copy(bytes.begin(), bytes.end(),
            a.storeRecords.begin() + (store - 1) * static_cast<int>(StoreDetailRecord::kSize));
  sqlite3_prepare_v2(h, ("UPDATE computations SET store_records = ?" + where).c_str(), -1, &q,
                     nullptr);
  sqlite3_bind_blob(q, 1, a.storeRecords.data(), static_cast<int>(a.storeRecords.size()),
                    SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(q), SQLITE_DONE);
  sqlite3_finalize(q);
  sqlite3_close(h);
}

}  // namespace blax::testing
