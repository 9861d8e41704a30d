// The class view read out of a folder's journal: opened read-only and defensively, never
// written, never held open between reads.

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "export/class_view.h"
#include "export/journal_export.h"
#include "journal/schema.h"

namespace blax {

namespace {

using Clock = std::chrono::steady_clock;

// No statement of a read may run longer than this, whatever the file holds.
constexpr auto kReadBudget = std::chrono::seconds(3);

int pastDeadline(void* deadline) {
  return Clock::now() > *static_cast<Clock::time_point*>(deadline) ? 1 : 0;
}

// The path as an SQLite URI's path: the characters a URI gives a meaning to, escaped.
std::string uriPath(const std::filesystem::path& path) {
  const std::string absolute = std::filesystem::absolute(path).string();
  std::string out = "file:";
  for (const unsigned char c : absolute) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// With no -wal file no game has the journal open: reading the main file as it stands keeps
// SQLite from creating the -wal and -shm files a read-only connection would otherwise leave
// in the folder. The caller reads again when a writer appeared meanwhile.
std::unique_ptr<sql::Database> openDefensively(const std::filesystem::path& journal,
                                               bool asItStands, Clock::time_point& deadline) {
  const std::string uri = uriPath(journal) + (asItStands ? "?immutable=1" : "");
  auto db = std::make_unique<sql::Database>(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  sqlite3* h = db->get();
  sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_progress_handler(h, 1000, pastDeadline, &deadline);
  db->exec("PRAGMA trusted_schema = OFF; PRAGMA query_only = ON; PRAGMA busy_timeout = 1000");
  return db;
}

std::string localTime(std::int64_t ns) {
  const std::time_t t = static_cast<std::time_t>(ns / 1000000000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

std::string reasonOf(const sql::SqlError& e) {
  switch (e.code()) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return "the journal is damaged";
    case SQLITE_INTERRUPT:
      return "the journal took too long to read";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "the journal is busy";
    case SQLITE_IOERR:
      return "the journal could not be read (I/O error)";
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "the journal cannot be opened";
    default:
      return "the journal holds what this program does not know";
  }
}

void readAreas(sql::Database& db, ClassView& view) {
  if (db.integer("PRAGMA application_id") != kJournalApplicationId) {
    view.problem = "this is not a BLAX market journal";
    return;
  }
  if (db.integer("PRAGMA user_version") > kJournalVersion) {
    view.problem = "the journal is of a later version than this program reads";
    return;
  }
  // Tables, columns and indexes exactly the journal's own, and nothing else (no trigger, no
  // view): what anything else would read is not the game's.
  if (!schemaDifference(db, static_cast<int>(db.integer("PRAGMA user_version"))).empty()) {
    view.problem = "the journal holds what this program does not know";
    return;
  }
  JournalReader reader(db);
  for (const AreaExport& a : collectAreas(reader, std::nullopt)) {
    // A market row edited to more stores than an area holds is left out, not read past.
    if (a.market.storeCount < 1 || a.market.storeCount > 4) continue;
    ClassArea area;
    area.source = a;
    area.debrief = debriefOf(a);
    const std::vector<JournalSession> sessions = reader.sessions(a.market.id);
    if (!sessions.empty() && sessions.back().endedHow.empty() && !area.debrief.finished) {
      area.sessionRunning = true;
      const int period = playedPeriods(area.debrief) + 1;
      for (const int s : reader.committedStores(sessions.back().id, period)) {
        if (s <= area.debrief.storeCount) area.committed[s] = true;
      }
    }
    view.areas.push_back(std::move(area));
  }
}

}  // namespace

JournalStamp stampOf(const std::filesystem::path& journal) {
  JournalStamp stamp;
  struct stat st {};
  if (::stat(journal.c_str(), &st) == 0) {
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  const std::string wal = journal.string() + "-wal";
  if (::stat(wal.c_str(), &st) == 0) {
    stamp.walExists = true;
    stamp.walSize = st.st_size;
    stamp.walMtimeNs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return stamp;
}

std::string versionOf(const JournalStamp& s) {
  if (!s.exists) return "none";
  return std::to_string(s.size) + "-" + std::to_string(s.mtimeNs) + "-" +
         std::to_string(s.walExists ? s.walSize : -1) + "-" + std::to_string(s.walMtimeNs);
}

ClassView readClassView(const std::filesystem::path& journal, std::optional<int> announcedLength) {
  for (int attempt = 0;; ++attempt) {
    ClassView view;
    view.announcedLength = announcedLength;
    const JournalStamp before = stampOf(journal);
    view.version = versionOf(before);
    if (!before.exists) {
      view.problem = "there is no journal BIJOURNL.DB here yet: it appears with the first game";
      return view;
    }
    view.lastWritten = localTime(std::max(before.mtimeNs, before.walMtimeNs));
    Clock::time_point deadline = Clock::now() + kReadBudget;
    try {
      auto db = openDefensively(journal, !before.walExists, deadline);
      readAreas(*db, view);
    } catch (const sql::SqlError& e) {
      view.areas.clear();
      view.problem = reasonOf(e);
    }
    if (before.walExists || attempt > 0 || stampOf(journal) == before) return view;
  }
}

}  // namespace blax
