/*
 * Builds the journal's SQL tables and brings an older journal up to the current version. The
 * columns for store results and commits are generated from the record field lists, with columnName
 * and sqlType giving each column its name and type, while the other tables are fixed text.
 * upgradeJournal runs the version steps in order inside one transaction and writes the new version
 * number last, before the commit.
 */
#include "journal/schema.h"

#include <vector>

namespace blax {

namespace {

// Bytes and 16-bit integers share INTEGER, and single characters and texts share TEXT, so the
// column type alone does not tell the record's own field kind.
const char* sqlType(const RecordField& f) {
  switch (f.kind) {
    case RecordField::Kind::kReal6:
      return "REAL";
    case RecordField::Kind::kByte:
    case RecordField::Kind::kInt16:
      return "INTEGER";
    case RecordField::Kind::kChar:
    case RecordField::Kind::kText:
      return "TEXT";
  }
  return "";
}

// The columns follow the field list of StoreDetailRecord, but the table is created only in step 1.
// After a change to that list, existing journals keep their old columns unless a new version step
// alters them.
std::string storeResultsTable() {
  std::string sql =
      "CREATE TABLE store_results (\n"
      "  computation_id INTEGER NOT NULL REFERENCES computations,\n"
      "  store INTEGER NOT NULL CHECK (store BETWEEN 1 AND 4)";
  for (const RecordField& f : recordFields<StoreDetailRecord>()) {
    sql += ",\n  " + columnName(f) + ' ' + sqlType(f) + " NOT NULL";
  }
  sql += ",\n  PRIMARY KEY (computation_id, store)\n) WITHOUT ROWID;\n";
  return sql;
}

std::string commitsTable() {
  // The blob holds the whole 84-byte decision record; the columns added below repeat its decision
  // fields in a form that queries can read.
  std::string sql =
      "CREATE TABLE commits (\n"
      "  commit_id INTEGER PRIMARY KEY,\n"
      "  session_id INTEGER NOT NULL REFERENCES sessions,\n"
      "  period INTEGER NOT NULL,\n"
      "  store INTEGER NOT NULL CHECK (store BETWEEN 1 AND 4),\n"
      "  committed_at TEXT NOT NULL,\n"
      "  decisions BLOB NOT NULL CHECK (length(decisions) = 84)";
  for (const RecordField* f : decisionColumns()) {
    sql += ",\n  " + columnName(*f) + ' ' + sqlType(*f) + " NOT NULL";
  }
  // The index is not unique, so a store may have several commits for the same period of a session.
  sql += "\n);\nCREATE INDEX commits_of_session ON commits (session_id, period, store);\n";
  return sql;
}

// Version 1: markets, managers, sessions, commits, computations and the stores' results.
std::string version1() {
  // SQLite lets a CHECK pass when its result is NULL, so ended_how and resolution can stay empty
  // until the session ends or is resolved.
  return R"(
CREATE TABLE markets (
  market_id INTEGER PRIMARY KEY,
  area TEXT NOT NULL CHECK (area IN ('A', 'B', 'C', 'D', 'E', 'F', 'G')),
  stores INTEGER NOT NULL CHECK (stores BETWEEN 2 AND 4),
  game_length INTEGER NOT NULL,
  start_date TEXT NOT NULL,
  start_time TEXT NOT NULL,
  origin TEXT NOT NULL CHECK (origin IN ('new', 'loaded')),
  factors_sha256 TEXT NOT NULL,
  recorded_at TEXT NOT NULL
);
CREATE INDEX markets_of_area ON markets (area, start_date, start_time);
CREATE TABLE managers (
  market_id INTEGER NOT NULL REFERENCES markets,
  store INTEGER NOT NULL CHECK (store BETWEEN 1 AND 4),
  name TEXT NOT NULL,
  PRIMARY KEY (market_id, store)
) WITHOUT ROWID;
CREATE TABLE sessions (
  session_id INTEGER PRIMARY KEY,
  market_id INTEGER NOT NULL REFERENCES markets,
  run_date TEXT NOT NULL,
  run_time TEXT NOT NULL,
  continued INTEGER NOT NULL CHECK (continued IN (0, 1)),
  started_at TEXT NOT NULL,
  ended_at TEXT,
  ended_how TEXT CHECK (ended_how IN ('saved', 'discarded', 'unanswered')),
  resolution TEXT CHECK (resolution IN ('restored', 'discarded', 'superseded')),
  resolved_at TEXT
);
CREATE INDEX sessions_of_market ON sessions (market_id);
CREATE TABLE computations (
  computation_id INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions,
  parent_id INTEGER REFERENCES computations,
  kind TEXT NOT NULL CHECK (kind IN ('opening', 'period', 'loaded')),
  computation INTEGER NOT NULL,
  period INTEGER NOT NULL,
  game_finished INTEGER NOT NULL CHECK (game_finished IN (0, 1)),
  computed_at TEXT NOT NULL,
  system_log BLOB NOT NULL,
  activity_summaries BLOB NOT NULL,
  store_records BLOB NOT NULL,
  working_decisions BLOB NOT NULL,
  submitted_decisions BLOB NOT NULL,
  history_records BLOB NOT NULL
);
CREATE INDEX computations_of_session ON computations (session_id);
)" + commitsTable() +
         storeResultsTable();
}

// Version 2: the engine's working values of each computation, as named numbers (the names
// of records/working_values.h).
const char* version2() {
  // Store and department start at 0 here, while the store columns of version 1 start at 1. SQLite
  // turns a NaN into NULL, so NOT NULL refuses one.
  return R"(
CREATE TABLE working_values (
  computation_id INTEGER NOT NULL REFERENCES computations,
  store INTEGER NOT NULL CHECK (store BETWEEN 0 AND 4),
  department INTEGER NOT NULL CHECK (department BETWEEN 0 AND 4),
  name TEXT NOT NULL,
  value REAL NOT NULL,
  PRIMARY KEY (computation_id, store, department, name)
) WITHOUT ROWID;
)";
}

}  // namespace

std::string columnName(const RecordField& f) {
  return f.element == 0 ? f.name : std::string(f.base) + '_' + std::to_string(f.element);
}

// Built once, on the first call. The result keeps pointers into the list recordFields returns, so
// that list must live as long as they are used.
const std::vector<const RecordField*>& decisionColumns() {
  static const std::vector<const RecordField*> columns = [] {
    std::vector<const RecordField*> v;
    for (const RecordField& f : recordFields<DecisionRecord>()) {
      // Matching on base rather than name leaves out all elements of an array field at once.
      if (f.base != "recordNumber" && f.base != "areaLetter" && f.base != "reserved2" &&
          f.base != "storeNumber") {
        v.push_back(&f);
      }
    }
    return v;
  }();
  return columns;
}

void upgradeJournal(sql::Database& db, int fromVersion) {
  // A journal of a newer version is left untouched, so its version number is never lowered.
  if (fromVersion >= kJournalVersion) return;
  sql::Transaction t(db);
  if (fromVersion < 1) {
    db.exec("PRAGMA application_id = " + std::to_string(kJournalApplicationId));
    db.exec(version1());
  }
  if (fromVersion < 2) db.exec(version2());
  db.exec("PRAGMA user_version = " + std::to_string(kJournalVersion));
  t.commit();
}

}  // namespace blax
