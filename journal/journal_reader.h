#pragma once
// Reading a journal back: its markets, their sessions and computations, and the line of play
// that counts. The export tool, replay and recovery read through this; only MarketJournal
// writes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/snapshot.h"
#include "journal/sqlite.h"
#include "records/one_based.h"
#include "records/working_values.h"

namespace blax {

struct JournalMarket {
  std::int64_t id = 0;
  char areaLetter = 'A';
  int storeCount = 0;
  int gameLength = 0;
  std::string startDate, startTime;  // YYMMDD, hhmm as in the activity summaries
  // "new": the journal holds its start; "loaded": continued from a filebase the journal had
  // not seen it start in, so the journal holds it from the state then loaded.
  std::string origin;
  std::string factorsSha256;
  OneBased<std::string, 4> managers{};
};

struct JournalSession {
  std::int64_t id = 0;
  std::int64_t marketId = 0;
  std::string runDate, runTime;  // the run's start-up stamp (YYMMDD, hhmm)
  bool continued = false;
  std::string startedAt;
  std::string endedHow;    // "saved", "discarded", "unanswered", or empty while it runs
  std::string resolution;  // for an unanswered one: "restored", "discarded", "superseded"
  // The fingerprint of the area as the filebase held it when the session started (version 3
  // on; empty when unknown).
  std::string grewFrom;

  // Its periods never reached the filebase and never will: N at the save question, N at the
  // recovery question, or the area played again from the filebase instead.
  bool discarded() const {
    return endedHow == "discarded" || resolution == "discarded" || resolution == "superseded";
  }
};

struct JournalComputation {
  std::int64_t id = 0;
  std::int64_t sessionId = 0;
  std::int64_t parentId = 0;  // 0: none
  // "opening": a new market's first computation; "period": a period end; "loaded": no
  // computation, the state a continued market was loaded in.
  std::string kind;
  int computation = 0;  // 0 for the opening one, p for the period end of period p
  int period = 0;       // the period number of history slot 1
  bool gameFinished = false;
  std::string computedAt;
  AreaSnapshot state;
};

class JournalReader {
 public:
  // Over a connection that is already open (the game's own journal).
  explicit JournalReader(sql::Database& db) : db_(&db) {}
  // The version of the journal's tables.
  int version();
  // Opens a journal file for reading only; nullptr, with `error` saying why, when it does not
  // exist, is not a journal, is damaged, or is of a later version than this program knows.
  // `vfs`: the SQLite VFS to read through, empty for the system's (tests give one that fails).
  static std::unique_ptr<JournalReader> open(const std::filesystem::path& path, std::string& error,
                                             const std::string& vfs = "");

  std::vector<JournalMarket> markets();
  std::optional<JournalMarket> market(std::int64_t id);
  // The market of the area's latest session.
  std::optional<JournalMarket> latestMarket(char areaLetter);
  std::vector<JournalSession> sessions(std::int64_t marketId);
  std::optional<JournalSession> session(std::int64_t id);
  // In the order they were made.
  std::vector<JournalComputation> computations(std::int64_t sessionId);
  std::optional<JournalComputation> computation(std::int64_t id);
  // The play that counts, from the market's start (its opening computation, or the state it
  // was first loaded in) to its latest computation that was not discarded: one entry per
  // computation number, in order. A continued session's loaded state stands in for nothing:
  // the computation it was loaded from is in the line.
  std::vector<JournalComputation> lineage(std::int64_t marketId);
  // The engine's working values of a computation (an opening or a period end); nullopt when
  // the journal kept none for it (a journal of version 1 kept none at all) or they are
  // damaged.
  std::optional<WorkingValues> workingValues(const JournalComputation& computation);
  // The stores that committed their decisions for `period` in the session, in store order.
  std::vector<int> committedStores(std::int64_t sessionId, int period);

 private:
  JournalReader(std::unique_ptr<sql::Database> owned)
      : owned_(std::move(owned)), db_(owned_.get()) {}
  std::vector<JournalComputation> readComputations(const std::string& where, std::int64_t key);

  std::unique_ptr<sql::Database> owned_;
  sql::Database* db_;
  int version_ = -1;
};

}  // namespace blax
