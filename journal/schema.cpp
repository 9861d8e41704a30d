/*
 * Makes the journal's SQLite tables, brings older ones up to date, and checks whether a database
 * holds the expected ones. The version functions return SQL text, partly generated from the record
 * field lists, and upgradeJournal runs the steps needed in one transaction. schemaDifference
 * builds a reference in memory by the same steps and compares the stored SQL texts. A change to
 * the text of an existing step, even in its spacing, or to a field list behind it therefore makes
 * journals already written count as different.
 */
#include "journal/schema.h"

#include <map>
#include <vector>

namespace blax {

namespace {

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

// The columns follow the order of the record's field list. The primary key allows one row for a
// store in a computation.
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

// `checked`: the period kept in range (version 3 on).
std::string commitsTable(const char* name = "commits", bool checked = false) {
  // The name is a parameter because version 3 builds commits_3 beside the old table and renames it
  // afterwards. Both forms have the same columns in the same order, which the copy with SELECT *
  // relies on. With `checked`, periods 0 and 256 are refused, 1 and 255 accepted.
  std::string sql = std::string("CREATE TABLE ") + name +
                    " (\n"
                    "  commit_id INTEGER PRIMARY KEY,\n"
                    "  session_id INTEGER NOT NULL REFERENCES sessions,\n" +
                    (checked ? "  period INTEGER NOT NULL CHECK (period BETWEEN 1 AND 255),\n"
                             : "  period INTEGER NOT NULL,\n") +
                    "  store INTEGER NOT NULL CHECK (store BETWEEN 1 AND 4),\n"
                    "  committed_at TEXT NOT NULL,\n"
                    "  decisions BLOB NOT NULL CHECK (length(decisions) = 84)";
  // The decisions are stored twice: whole in the 84-byte blob above, and field by field in these
  // columns.
  for (const RecordField* f : decisionColumns()) {
    sql += ",\n  " + columnName(*f) + ' ' + sqlType(*f) + " NOT NULL";
  }
  sql += "\n);\n";
  return sql;
}

// Version 1: markets, managers, sessions, commits, computations and the stores' results.
std::string version1() {
  // A table may refer to one that is created later, or to itself as parent_id does, since SQLite
  // looks for the parent when rows change. The columns about a session's end and resolution allow
  // NULL, and their CHECKs let NULL pass.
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
         "CREATE INDEX commits_of_session ON commits (session_id, period, store);\n" +
         storeResultsTable();
}

// Version 2: the engine's working values of each computation, as named numbers (the names
// of records/working_values.h).
const char* version2() {
  // Store and department also admit 0 beside the numbers 1 to 4. The primary key keeps one value
  // per name for a given computation, store and department.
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

// Version 3: the figures that the programs compute with are kept in range by the tables
// themselves (the readers check them all the same: a file can be edited), and each session
// keeps the fingerprint of the area as the filebase held it when the session started.
// SQLite adds no CHECK to a table that exists: the three tables are made anew and filled
// from the old ones.
std::string version3() {
  // The new tables keep the old column order, so SELECT * fills them correctly. The CHECKs also
  // apply to the copied rows: an old row out of range stops the upgrade. Dropping a table drops
  // its indexes, which are therefore created again. The blob lengths are record size times 2, 3 or
  // 4 stores, as 59 * 2 = 118, 716 * 3 = 2148 and 84 * 4 = 336; the history is 6 * 189 = 1134.
  // Sessions that exist already get NULL in grew_from.
  return R"(
CREATE TABLE markets_3 (
  market_id INTEGER PRIMARY KEY,
  area TEXT NOT NULL CHECK (area IN ('A', 'B', 'C', 'D', 'E', 'F', 'G')),
  stores INTEGER NOT NULL CHECK (stores BETWEEN 2 AND 4),
  game_length INTEGER NOT NULL CHECK (game_length BETWEEN 1 AND 255),
  start_date TEXT NOT NULL CHECK (length(start_date) <= 6),
  start_time TEXT NOT NULL CHECK (length(start_time) <= 4),
  origin TEXT NOT NULL CHECK (origin IN ('new', 'loaded')),
  factors_sha256 TEXT NOT NULL,
  recorded_at TEXT NOT NULL
);
INSERT INTO markets_3 SELECT * FROM markets;
DROP TABLE markets;
ALTER TABLE markets_3 RENAME TO markets;
CREATE INDEX markets_of_area ON markets (area, start_date, start_time);
CREATE TABLE computations_3 (
  computation_id INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions,
  parent_id INTEGER REFERENCES computations CHECK (parent_id < computation_id),
  kind TEXT NOT NULL CHECK (kind IN ('opening', 'period', 'loaded')),
  computation INTEGER NOT NULL CHECK (computation BETWEEN 0 AND 255),
  period INTEGER NOT NULL CHECK (period BETWEEN 0 AND 255),
  game_finished INTEGER NOT NULL CHECK (game_finished IN (0, 1)),
  computed_at TEXT NOT NULL,
  system_log BLOB NOT NULL CHECK (length(system_log) = 23),
  activity_summaries BLOB NOT NULL CHECK (length(activity_summaries) IN (118, 177, 236)),
  store_records BLOB NOT NULL CHECK (length(store_records) IN (1432, 2148, 2864)),
  working_decisions BLOB NOT NULL CHECK (length(working_decisions) IN (168, 252, 336)),
  submitted_decisions BLOB NOT NULL CHECK (length(submitted_decisions) IN (168, 252, 336)),
  history_records BLOB NOT NULL CHECK (length(history_records) = 1134)
);
INSERT INTO computations_3 SELECT * FROM computations;
DROP TABLE computations;
ALTER TABLE computations_3 RENAME TO computations;
CREATE INDEX computations_of_session ON computations (session_id);
)" + commitsTable("commits_3", true) +
         R"(INSERT INTO commits_3 SELECT * FROM commits;
DROP TABLE commits;
ALTER TABLE commits_3 RENAME TO commits;
CREATE INDEX commits_of_session ON commits (session_id, period, store);
ALTER TABLE sessions ADD COLUMN grew_from TEXT;
)";
}

using SchemaRows = std::map<std::string, std::string>;  // "type name" -> its SQL

// The key is type and name, as "table markets"; the value joins the table it belongs to with its
// SQL. An automatic index has NULL for its SQL, which Statement::text gives as an empty string, so
// it is still compared by name and table.
SchemaRows schemaOf(sql::Database& db) {
  SchemaRows rows;
  sql::Statement s(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
  while (s.step()) {
    rows[s.text(0) + ' ' + s.text(1)] = s.text(2) + '\n' + s.text(3);
  }
  return rows;
}

}  // namespace

std::string columnName(const RecordField& f) {
  return f.element == 0 ? f.name : std::string(f.base) + '_' + std::to_string(f.element);
}

// Built once, on the first call. The vector holds pointers into the field list, which must
// therefore outlive it.
const std::vector<const RecordField*>& decisionColumns() {
  static const std::vector<const RecordField*> columns = [] {
    std::vector<const RecordField*> v;
    for (const RecordField& f : recordFields<DecisionRecord>()) {
      // Testing the base and not the full name leaves out the elements of an array field along
      // with it.
      if (f.base != "recordNumber" && f.base != "areaLetter" && f.base != "reserved2" &&
          f.base != "storeNumber") {
        v.push_back(&f);
      }
    }
    return v;
  }();
  return columns;
}

// Must not be called inside a transaction, where SQLite ignores the foreign_keys setting. Going
// from 1 to 3 runs version2 and version3; from 0 to 1, version1 alone.
void upgradeJournal(sql::Database& db, int fromVersion, int toVersion) {
  if (fromVersion >= toVersion) return;
  // A table made anew is dropped while others still refer to it: the references are checked
  // again once every step is done.
  db.exec("PRAGMA foreign_keys = OFF");
  {
    // The inner block ends the transaction before the references are switched on again below.
    sql::Transaction t(db);
    if (fromVersion < 1) {
      db.exec("PRAGMA application_id = " + std::to_string(kJournalApplicationId));
      db.exec(version1());
    }
    if (fromVersion < 2 && toVersion >= 2) db.exec(version2());
    if (fromVersion < 3 && toVersion >= 3) db.exec(version3());
    if (db.integer("SELECT count(*) FROM pragma_foreign_key_check") != 0) {
      throw sql::SqlError(SQLITE_CONSTRAINT, 0, "the journal's rows refer to rows it lacks");
    }
    db.exec("PRAGMA user_version = " + std::to_string(toVersion));
    t.commit();
  }
  db.exec("PRAGMA foreign_keys = ON");
}

// The database examined is only read. For version 0 the reference would stay empty, so the version
// has to be at least 1.
std::string schemaDifference(sql::Database& db, int version) {
  sql::Database reference(":memory:", SQLITE_OPEN_READWRITE);
  upgradeJournal(reference, 0, version);
  const SchemaRows expected = schemaOf(reference);
  const SchemaRows held = schemaOf(db);
  // Entries that are unknown or changed are reported before missing ones, in the order of the
  // map's keys, so indexes come before tables. An additional table named notes gives "unknown
  // table notes".
  for (const auto& [key, text] : held) {
    const auto it = expected.find(key);
    if (it == expected.end()) return "unknown " + key;
    if (it->second != text) return key + " differs";
  }
  for (const auto& [key, text] : expected) {
    if (!held.contains(key)) return "no " + key;
  }
  return {};
}

}  // namespace blax
