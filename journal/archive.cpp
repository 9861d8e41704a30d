#include "journal/archive.h"

#include <cstdint>
#include <vector>

#include "journal/schema.h"
#include "journal/sqlite.h"

namespace blax {

namespace {

// The rows of a market, table by table, in the order they refer to each other; the keys each
// table is numbered by get an offset in the archive so that they follow what it holds.
struct Table {
  const char* name;
  const char* rowsOf;  // the market's rows, the market's id as ?1
};
constexpr Table kTables[] = {
    {"markets", "market_id = ?1"},
    {"managers", "market_id = ?1"},
    {"sessions", "market_id = ?1"},
    {"computations", "session_id IN (SELECT session_id FROM main.sessions WHERE market_id = ?1)"},
    {"commits", "session_id IN (SELECT session_id FROM main.sessions WHERE market_id = ?1)"},
    {"store_results",
     "computation_id IN (SELECT computation_id FROM main.computations WHERE session_id IN"
     " (SELECT session_id FROM main.sessions WHERE market_id = ?1))"},
    {"working_values",
     "computation_id IN (SELECT computation_id FROM main.computations WHERE session_id IN"
     " (SELECT session_id FROM main.sessions WHERE market_id = ?1))"},
};

struct Offsets {
  std::int64_t market = 0, session = 0, computation = 0, commit = 0;
};

// The value a column takes in the archive.
std::string moved(const std::string& column, const Offsets& o) {
  auto plus = [&](std::int64_t n) { return column + " + " + std::to_string(n); };
  if (column == "market_id") return plus(o.market);
  if (column == "session_id") return plus(o.session);
  if (column == "computation_id" || column == "parent_id") return plus(o.computation);
  if (column == "commit_id") return plus(o.commit);
  return column;
}

std::vector<std::string> columnsOf(sql::Database& db, const char* table) {
  std::vector<std::string> columns;
  sql::Statement s(
      db, std::string("SELECT name FROM pragma_table_info('") + table + "', 'main') ORDER BY cid");
  while (s.step()) columns.push_back(s.text(0));
  return columns;
}

// Markets that no game can play again: finished with every session ended, or not the market
// of their area's latest session.
std::vector<std::int64_t> donePlaying(sql::Database& db) {
  std::vector<std::int64_t> ids;
  sql::Statement s(db,
                   "SELECT m.market_id FROM main.markets m WHERE"
                   " m.market_id <> (SELECT s.market_id FROM main.sessions s JOIN main.markets n"
                   " ON n.market_id = s.market_id WHERE n.area = m.area ORDER BY s.session_id"
                   " DESC LIMIT 1)"
                   " OR (EXISTS (SELECT 1 FROM main.computations c JOIN main.sessions s ON"
                   " s.session_id = c.session_id WHERE s.market_id = m.market_id AND"
                   " c.game_finished = 1 AND coalesce(s.resolution, s.ended_how) IN"
                   " ('saved', 'restored'))"
                   " AND NOT EXISTS (SELECT 1 FROM main.sessions s WHERE s.market_id ="
                   " m.market_id AND s.ended_how IS NULL))"
                   " ORDER BY m.market_id");
  while (s.step()) ids.push_back(s.integer(0));
  return ids;
}

// The journal must be of this version and its own; the archive too, or made anew.
std::string check(sql::Database& db, const char* which) {
  if (db.integer("PRAGMA application_id") != kJournalApplicationId) {
    return std::string("the ") + which + " is not a BLAX market journal";
  }
  if (db.integer("PRAGMA user_version") != kJournalVersion) {
    return std::string("the ") + which + " is of another version: open it with the game first";
  }
  if (!schemaDifference(db, kJournalVersion).empty()) {
    return std::string("the ") + which + "'s tables are not its own";
  }
  return {};
}

}  // namespace

ArchiveResult archiveMarkets(const std::filesystem::path& journal,
                             const std::filesystem::path& archive) {
  ArchiveResult result;
  try {
    {
      sql::Database a(archive, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      a.exec("PRAGMA busy_timeout = 3000");
      const bool empty = a.integer("PRAGMA application_id") == 0 &&
                         a.integer("SELECT count(*) FROM sqlite_schema") == 0;
      if (empty) upgradeJournal(a, 0);
      if (result.error = check(a, "archive"); !result.error.empty()) return result;
    }
    sql::Database db(journal, SQLITE_OPEN_READWRITE);
    db.exec("PRAGMA busy_timeout = 3000");
    if (result.error = check(db, "journal"); !result.error.empty()) return result;
    sql::Statement attach(db, "ATTACH DATABASE ? AS archive");
    attach.bind(1, archive.string()).run();

    {
      sql::Transaction t(db);
      Offsets o;
      o.market = db.integer("SELECT coalesce(max(market_id), 0) FROM archive.markets");
      o.session = db.integer("SELECT coalesce(max(session_id), 0) FROM archive.sessions");
      o.computation =
          db.integer("SELECT coalesce(max(computation_id), 0) FROM archive.computations");
      o.commit = db.integer("SELECT coalesce(max(commit_id), 0) FROM archive.commits");
      const std::vector<std::int64_t> ids = donePlaying(db);
      for (const std::int64_t id : ids) {
        for (const Table& table : kTables) {
          std::string names, values;
          for (const std::string& c : columnsOf(db, table.name)) {
            names += (names.empty() ? "" : ", ") + c;
            values += (values.empty() ? "" : ", ") + moved(c, o);
          }
          sql::Statement copy(db, std::string("INSERT INTO archive.") + table.name + " (" + names +
                                      ") SELECT " + values + " FROM main." + table.name +
                                      " WHERE " + table.rowsOf);
          copy.bind(1, id).run();
        }
        // Removed in the opposite order: rows that refer first.
        for (auto it = std::rbegin(kTables); it != std::rend(kTables); ++it) {
          sql::Statement remove(
              db, std::string("DELETE FROM main.") + it->name + " WHERE " + it->rowsOf);
          remove.bind(1, id).run();
        }
      }
      t.commit();
      result.markets = static_cast<int>(ids.size());
    }
    db.exec("DETACH DATABASE archive");
    if (result.markets > 0) {
      try {
        db.setStatementLimit(std::chrono::minutes(10));
        db.exec("VACUUM");
        result.shrunk = true;
      } catch (const sql::SqlError&) {
        // Another program has it open: the freed pages are used again before the file grows.
      }
    }
  } catch (const sql::SqlError& e) {
    result = {};
    result.error = e.what();
  }
  return result;
}

}  // namespace blax
