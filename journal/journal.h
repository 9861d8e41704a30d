#pragma once
// The market journal: one SQLite database beside the filebase, BIJOURNL.DB, that keeps every
// market from its start, every commit, every computation with the full state a save would
// write, and every session with how it ended. The game holds it as the turn layer's observer:
// each event is one transaction, on disk (WAL, synchronous=FULL) before the turn returns to
// the screen that says it is done. docs/journal.md describes the tables.
//
// The journal never stops the game: a journal that cannot be opened, or a write that fails,
// becomes one message for the screen to show, and the game goes on with the filebase.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/snapshot.h"
#include "journal/sqlite.h"
#include "rules/turn.h"

namespace blax {

inline constexpr const char* kJournalFile = "BIJOURNL.DB";

struct JournalOptions {
  // The SQLite VFS to open the database through; empty for the system's. Tests give one that
  // fails writes.
  std::string vfs;
  // The time events are stamped with, "YYYY-MM-DD HH:MM:SS"; empty for the system's local time.
  std::function<std::string()> now;
  // How long a write waits for another program's lock before it is tried again later.
  int busyTimeoutMs = 3000;
};

// How the journal came to be open, or why it is not: the message is for the message line.
struct JournalOpening {
  enum class Kind {
    kOpened,      // an existing journal
    kCreated,     // there was none
    kMovedAside,  // it was damaged or of a later version: kept under another name, a new one
                  // started
    kUnavailable  // it can be neither opened nor created: the game goes on without it
  };
  Kind kind = Kind::kOpened;
  std::string message;  // for kMovedAside and kUnavailable
  // For kMovedAside, and for kUnavailable when the journal was moved aside and a new one could
  // not be made: the message that names the file kept aside. It is shown (until a key) before
  // `message` when the two differ.
  std::string movedAside;
};

class MarketJournal final : public TurnObserver {
 public:
  // Opens directory/BIJOURNL.DB, or creates it. Only a journal that SQLite proves damaged (not
  // a database, failing its quick check, of another application, with tables, triggers or
  // views that are not the journal's own) or one of a later version is first moved aside to
  // BIJOURNL.DB.bad (.bad2 ... .bad9 when that is taken); a passing failure (an I/O error, a
  // lock held, a full disk, no access) leaves it where it is, and the next start tries again.
  // The check at opening reads a bounded part of the file (the header, the schema and the
  // small tables); `fullCheck` checks all of it. Sessions that were left without an end are
  // marked as ended without the save question: the caller holds the filebase lock, so no
  // other game is playing them. nullptr when no journal can be had.
  static std::unique_ptr<MarketJournal> open(const std::filesystem::path& directory,
                                             JournalOpening& opening, JournalOptions options = {});
  ~MarketJournal() override;
  MarketJournal(const MarketJournal&) = delete;
  MarketJournal& operator=(const MarketJournal&) = delete;

  void onMarketStarted(const MarketState& market, const SessionState& session) override;
  void onCommitted(const MarketState& market, const SessionState& session, int store) override;
  void onComputed(const MarketState& market, const SessionState& session, int period) override;
  void onSessionEnded(const MarketState& market, const SessionState& session, bool saved) override;

  // The message of the first write that failed, once; nullopt otherwise and afterwards.
  std::optional<std::string> takeFailureMessage();
  // False while events of this session wait for a write that failed: each later event tries
  // them again first, in order, so that the journal never holds a period without the one
  // before it.
  bool writing() const { return pending_.empty(); }

  // For the journal's own parts (recovery): the connection, the clock, and one transaction
  // run as an event is (signals held back, a failure kept as the message). False when it
  // failed; it is not tried again.
  sql::Database& database() { return *db_; }
  const std::filesystem::path& directory() const { return directory_; }
  std::string now() const;
  bool record(const std::function<void()>& write);

  std::int64_t sessionId() const { return sessionId_; }

 private:
  MarketJournal(std::unique_ptr<sql::Database> db, std::filesystem::path directory,
                JournalOptions options);
  std::string reasonFor(const sql::SqlError& error) const;
  // One event of the session: written now after those still waiting, or kept to wait.
  void recordEvent(std::function<void()> write);
  bool writePending();
  bool transact(const std::function<void()>& write);
  void markAbandonedSessions();
  std::int64_t insertComputation(const char* kind, std::int64_t parent, int computation,
                                 bool gameFinished, const std::string& at,
                                 const AreaSnapshot& snapshot);

  std::unique_ptr<sql::Database> db_;
  std::filesystem::path directory_;
  JournalOptions options_;
  bool sessionStarted_ = false;
  std::int64_t sessionId_ = 0;
  std::int64_t lastComputation_ = 0;
  std::vector<std::function<void()>> pending_;
  bool failureTold_ = false;
  std::optional<std::string> failure_;
};

// The whole file checked, page by page (PRAGMA integrity_check): empty when it is sound,
// otherwise what is wrong, in one line.
std::string fullCheck(const std::filesystem::path& journal);

// The text for the message line about a journal that failed (reason as "disk full").
std::string journalFailureReason(const sql::SqlError& error);

}  // namespace blax
