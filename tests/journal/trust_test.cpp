// What a journal cannot make the programs do: a passing read error does not throw it away, a
// journal edited with the sqlite3 shell runs nothing of its own and hangs nothing, figures out
// of range are refused where they are read, and a write that fails or is left without its
// commit leaves every later write working.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "export/debrief.h"
#include "export/journal_export.h"
#include "journal/journal.h"
#include "journal/journal_reader.h"
#include "journal/schema.h"
#include "rules/simulated_market.h"
#include "tests/game/game_fixture.h"
#include "tests/journal/fault_vfs.h"
#include "tests/journal/sql_reads.h"

// Under LeakSanitizer: fontconfig, which cairo asks for the class report's fonts, keeps its
// configuration until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace blax {
namespace {

using testing::exec;
using testing::one;
using testing::TempDirectory;

// Compared whole, with its leading space and trailing dots, so a change to the program's wording
// must be made here as well. It is expected in movedAside when no new journal can follow, and in
// message when one does.
constexpr const char* kDamaged =
    " The journal BIJOURNL.DB is damaged and was kept as BIJOURNL.DB.bad ...";
// The recursive part has no stopping condition, so counting its rows cannot finish and the
// statement ends only by being interrupted. There is no semicolon at the end because the text is
// also placed inside a trigger body and inside the parentheses of a view's subquery.
constexpr const char* kEndless =
    "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) FROM r";

struct TrustTest : ::testing::Test {
  // The simulated markets need the shipped factors. A skip in SetUp also keeps the test body from
  // running.
  void SetUp() override {
    if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
  }
  std::filesystem::path db() const { return dir.path() / kJournalFile; }
  std::filesystem::path aside() const { return dir.path() / "BIJOURNL.DB.bad"; }
  // A journal of one market, its opening and `periods` period ends.
  void makeJournal(int periods = 1) {
    JournalOpening o;
    auto j = MarketJournal::open(dir.path(), o);
    // A fatal assertion in a helper returns from the helper alone, so the calling test would still
    // run on after a failure here.
    ASSERT_NE(j, nullptr);
    sim = std::make_unique<SimulatedMarket>(
        startSimulatedMarket(testing::shippedFactors(), 2, j.get()));
    // The opening is computation 0 and each period end adds the next number: one period leaves two
    // rows (0 and 1), two periods leave three (0, 1 and 2). Tests that count computations or edit
    // number 2 rely on this. The journal itself is closed when j goes out of scope, before the
    // test touches the file.
    for (int p = 0; p < periods; ++p) playPeriod(*sim, j.get());
  }
  // Statements the sqlite3 shell would run on the file.
  void shell(const std::string& sql) { exec(db(), sql); }

  TempDirectory dir;
  std::unique_ptr<SimulatedMarket> sim;
};

// A steady clock is used so that a change of the system's time during a test cannot stretch or
// shrink the measured span.
double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

TEST_F(TrustTest, APassingReadErrorLeavesTheJournalWhereItIs) {
  makeJournal();
  const auto before = testing::fileBytes(db());
  int unavailable = 0;
  // Each round fails a different read, so the error falls at successive points of the opening. The
  // file is the same one throughout: a round that damaged or moved it would show in the rounds
  // after it and in the checks at the end.
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("read " + std::to_string(n) + " fails");
    // Declared before the journal so that it is destroyed after it: the journal's connection still
    // goes through this VFS while it closes.
    testing::FaultVfs vfs;
    vfs.failRead(n);
    JournalOpening o;
    JournalOptions options;
    options.vfs = vfs.name();
    auto journal = MarketJournal::open(dir.path(), o, options);
    // Two outcomes are acceptable, depending on whether the opening depended on the failed read:
    // opened or unavailable. Moving the file aside is not, because an I/O error says nothing about
    // what the file holds.
    EXPECT_NE(o.kind, JournalOpening::Kind::kMovedAside) << o.message;
    EXPECT_FALSE(std::filesystem::exists(aside()));
    if (o.kind == JournalOpening::Kind::kUnavailable) {
      ++unavailable;
      EXPECT_EQ(o.message, " The journal BIJOURNL.DB cannot be used (I/O error). Play goes on ...");
    }
  }
  // Without this the loop could pass with the fault missing each read that matters, and the
  // message check above would not have run at all.
  EXPECT_GT(unavailable, 0) << "no read that the opening needs was made to fail";
  // The next start finds it as it was.
  JournalOpening o;
  auto journal = MarketJournal::open(dir.path(), o);
  EXPECT_EQ(o.kind, JournalOpening::Kind::kOpened);
  // Closes the connection before the file is looked at from outside.
  journal.reset();
  EXPECT_EQ(one(db(), "SELECT count(*) FROM computations"), "2");
  // Sizes are compared rather than contents, so an opening may change bytes in place but may not
  // shrink, empty or extend the file.
  EXPECT_EQ(testing::fileBytes(db()).size(), before.size());
}

TEST_F(TrustTest, AReaderSaysAPassingReadErrorInItsOwnWords) {
  makeJournal(2);
  int failed = 0;
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE("read " + std::to_string(n) + " fails");
    testing::FaultVfs vfs;
    vfs.failRead(n);
    std::string error;
    // An error can come out in two ways: open returns null and fills in the text, or a later read
    // throws SqlError. Both end up in the same string, so the checks below hold wherever the read
    // failed.
    auto reader = JournalReader::open(db(), error, vfs.name());
    try {
      if (reader) {
        for (const JournalMarket& m : reader->markets()) reader->lineage(m.id);
      }
    } catch (const sql::SqlError& e) {
      error = e.what();
    }
    // When n is higher than the number of reads the reader makes, nothing fails and there is no
    // message to check. The count after the loop makes sure that this was not so in all twelve
    // rounds.
    if (vfs.readsFailed() == 0) continue;
    ++failed;
    EXPECT_NE(error.find("could not be read (I/O error)"), std::string::npos) << error;
    // The text is meant for a user: it must not quote the statement, nor use SQLite's word for a
    // corrupt file when the disk merely failed to deliver a page.
    EXPECT_EQ(error.find("SELECT"), std::string::npos) << error;
    EXPECT_EQ(error.find("malformed"), std::string::npos) << error;
  }
  EXPECT_GT(failed, 0);
}

// Moved aside, with its name said, even when no new journal can be made after it.
TEST_F(TrustTest, AJournalMovedAsideIsNamedWhenNoNewOneCanBeMade) {
  // Five thousand x's do not begin with SQLite's file header, so this is not a database at all and
  // the opening has to put it aside before trying to make a new one.
  testing::writeFileBytes(db(), std::vector<std::uint8_t>(5000, 'x'));
  testing::FaultVfs vfs;
  vfs.failCreation(EROFS);
  JournalOptions options;
  options.vfs = vfs.name();
  JournalOpening o;
  EXPECT_EQ(MarketJournal::open(dir.path(), o, options), nullptr);
  EXPECT_EQ(o.kind, JournalOpening::Kind::kUnavailable);
  // The two fields carry separate news: movedAside tells what became of the old file, message why
  // there is no journal now. The second must not replace the first, or nobody would learn where
  // the old file went.
  EXPECT_EQ(o.movedAside, kDamaged);
  EXPECT_EQ(o.message, " The journal BIJOURNL.DB cannot be used (read-only). Play goes on ...");
  EXPECT_TRUE(std::filesystem::exists(aside()));
}

TEST_F(TrustTest, AJournalWhoseTablesAreNotItsOwnIsForeign) {
  // Each edit leaves a sound SQLite file whose schema differs from the journal's own. The triggers
  // and the view would run statements the journal did not ask for; the extra table, column and
  // index and the dropped index show that harmless differences count too, and that a lack is
  // noticed as well as an addition.
  const std::vector<std::pair<const char*, std::string>> edits = {
      {"an endless trigger",
       std::string("CREATE TRIGGER spin AFTER UPDATE ON sessions BEGIN ") + kEndless + "; END"},
      {"a trigger that rewrites the records",
       "CREATE TRIGGER tamper AFTER INSERT ON computations BEGIN UPDATE computations SET"
       " store_records = zeroblob(length(store_records)) WHERE computation_id ="
       " new.computation_id; END"},
      {"a view in place of a table",
       std::string("ALTER TABLE markets RENAME TO kept; CREATE VIEW markets AS SELECT * FROM kept,"
                   " (") +
           kEndless + ")"},
      {"a table of its own", "CREATE TABLE notes (text TEXT)"},
      {"a column more", "ALTER TABLE sessions ADD COLUMN note TEXT"},
      {"an index more", "CREATE INDEX commits_by_store ON commits (store)"},
      {"an index less", "DROP INDEX computations_of_session"},
  };
  for (const auto& [what, sql] : edits) {
    SCOPED_TRACE(what);
    // A directory for each edit, since the edits would otherwise pile up and the first refusal
    // would already have moved the file away.
    TempDirectory d;
    {
      JournalOpening o;
      auto j = MarketJournal::open(d.path(), o);
      SimulatedMarket s = startSimulatedMarket(testing::shippedFactors(), 2, j.get());
      playPeriod(s, j.get());
    }
    exec(d.path() / kJournalFile, sql);
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    // The reader must come first: it leaves the file in place, while the opening for writing below
    // moves it aside.
    EXPECT_EQ(JournalReader::open(d.path() / kJournalFile, error), nullptr);
    EXPECT_NE(error.find("the journal's tables are not its own"), std::string::npos) << error;
    JournalOpening o;
    auto journal = MarketJournal::open(d.path(), o);
    EXPECT_EQ(o.kind, JournalOpening::Kind::kMovedAside);
    EXPECT_EQ(o.message, kDamaged);
    // One bound for both openings together, started after the edit. An endless trigger or view
    // that got to run unchecked would go past it.
    EXPECT_LT(secondsSince(started), 3.0);
  }
}

TEST_F(TrustTest, NoStatementRunsLongerThanItsLimit) {
  JournalOpening o;
  auto journal = MarketJournal::open(dir.path(), o);
  SimulatedMarket s = startSimulatedMarket(testing::shippedFactors(), 2, journal.get());
  // Lowered after the market's opening has been recorded, to keep the test short. The bound of 2.5
  // seconds below leaves a slow machine ample room over the 300 ms.
  journal->database().setStatementLimit(std::chrono::milliseconds(300));
  const auto started = std::chrono::steady_clock::now();
  // The interrupted statement comes back as false from record rather than as an exception, and the
  // reason waits in the journal until takeFailureMessage fetches it.
  EXPECT_FALSE(journal->record([&] { journal->database().exec(kEndless); }));
  EXPECT_LT(secondsSince(started), 2.5);
  EXPECT_EQ(journal->takeFailureMessage(),
            " The journal BIJOURNL.DB could not be written (took too long). Play goes on ...");
  // The connection still works.
  playPeriod(s, journal.get());
  EXPECT_TRUE(journal->writing());
  // The opening and the one period: the period played after the interrupted write was recorded in
  // full.
  EXPECT_EQ(one(db(), "SELECT count(*) FROM computations"), "2");
}

// This type is what the language lets a signal handler write to while the interrupted code reads
// it.
volatile sig_atomic_t termsSeen = 0;  // only the handler below sets it
void countTerm(int) { termsSeen = 1; }

TEST_F(TrustTest, ATerminatingSignalIsHeldOnlyUntilALongStatementGivesWay) {
  makeJournal();
  JournalOpening o;
  auto journal = MarketJournal::open(dir.path(), o);
  struct sigaction count {
  }, old{};
  count.sa_handler = countTerm;
  sigemptyset(&count.sa_mask);
  // The handler also replaces the default action of SIGTERM, which would end the whole test
  // program.
  ASSERT_EQ(sigaction(SIGTERM, &count, &old), 0);
  termsSeen = 0;
  const auto started = std::chrono::steady_clock::now();
  // A process that sends itself a signal it does not block has it delivered before kill returns,
  // so a zero straight afterwards shows that record is holding it back. The endless statement then
  // keeps the write going until the limit cuts it off.
  const bool written = journal->record([&] {
    ::kill(::getpid(), SIGTERM);
    EXPECT_EQ(termsSeen, 0) << "held during the write";
    journal->database().exec(kEndless);
  });
  const double took = secondsSince(started);
  // Put back before the results are checked, so the test's handler does not stay in force for
  // later tests.
  sigaction(SIGTERM, &old, nullptr);
  EXPECT_FALSE(written);
  EXPECT_EQ(termsSeen, 1);
  // No limit is set in this test, so the default one applies, and with it the longest time a
  // termination request is kept waiting by this statement.
  EXPECT_LT(took, 2.5) << "the statement limit is " << sql::kStatementLimit.count() << " ms";
}

TEST_F(TrustTest, FiguresOutOfRangeAreRefusedByTheTablesAndByTheReaders) {
  makeJournal(2);
  // The tables themselves refuse them.
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, "UPDATE computations SET computation = -2147483648", nullptr, nullptr,
                         nullptr),
            SQLITE_CONSTRAINT);
  sqlite3_close(h);

  // A shell told to ignore them: the readers refuse them where they read them.
  const std::vector<std::pair<std::string, std::string>> edits = {
      {"UPDATE computations SET computation = -2147483648 WHERE kind = 'period'",
       "computation number -2147483648"},
      {"UPDATE computations SET period = 2147483647", "period 2147483647"},
      {"UPDATE markets SET game_length = 0", "game length 0"},
      {"UPDATE markets SET stores = 9", "store count 9"},
      {"UPDATE computations SET parent_id = computation_id", "parent computation"},
      {"UPDATE computations SET store_records = x'00'", "records of the wrong size"},
  };
  for (const auto& [sql, said] : edits) {
    SCOPED_TRACE(sql);
    TempDirectory d;
    // Each edit works on a fresh copy, so that the error found belongs to that edit and not to an
    // earlier one.
    std::filesystem::copy_file(db(), d.path() / kJournalFile);
    exec(d.path() / kJournalFile, "PRAGMA ignore_check_constraints = ON; " + sql);
    std::string error;
    auto reader = JournalReader::open(d.path() / kJournalFile, error);
    // Opening succeeds because the edits change values and leave the schema alone. The refusal is
    // expected from markets or lineage, where the rows are read.
    ASSERT_NE(reader, nullptr) << error;
    try {
      for (const JournalMarket& m : reader->markets()) reader->lineage(m.id);
      ADD_FAILURE() << "read without a word";
    } catch (const sql::SqlError& e) {
      EXPECT_EQ(e.code(), SQLITE_CORRUPT);
      const std::string what = e.what();
      // rfind from position 0 finds the text only at the very start, which makes this a test for a
      // prefix.
      EXPECT_EQ(what.rfind("the journal is damaged (", 0), 0u) << what;
      EXPECT_NE(what.find(said), std::string::npos) << what;
    }
  }
}

TEST_F(TrustTest, AHugeFigureInTheRecordsIsRefusedByTheReaders) {
  makeJournal(2);
  // About 2 to the power 127, while the next test shows figures just under 2 to the power 120
  // being let through. The record keeps its size, so the figure itself has to be what is refused.
  testing::setStoreCash(db(), 2, 2, 1.7e38);
  std::string error;
  auto reader = JournalReader::open(db(), error);
  ASSERT_NE(reader, nullptr) << error;
  try {
    reader->lineage(reader->markets().at(0).id);
    ADD_FAILURE() << "read without a word";
  } catch (const sql::SqlError& e) {
    EXPECT_NE(std::string(e.what()).find("an unusable figure in store 2"), std::string::npos)
        << e.what();
  }
}

// The largest figures and numbers the readers let through go through every export form
// without an overflow (the sanitizer build says so).
TEST_F(TrustTest, FiguresAtTheReadersLimitsExportEveryWay) {
  makeJournal(2);
  // Just inside the limit with opposite signs in the two stores, so the difference between them
  // comes close to 2 to the power 121.
  testing::setStoreCash(db(), 2, 1, 0x1p120 * 0.999);
  testing::setStoreCash(db(), 2, 2, -0x1p120 * 0.999);
  // This must follow the cash edits, which look the record up by computation number 2; after the
  // renumbering they would find no row.
  exec(db(),
       "UPDATE computations SET computation = 255, period = 255 WHERE computation = 2;"
       " UPDATE markets SET game_length = 255");
  std::string error;
  auto reader = JournalReader::open(db(), error);
  ASSERT_NE(reader, nullptr) << error;
  const auto areas = collectAreas(*reader, std::nullopt);
  ASSERT_EQ(areas.size(), 1u);
  std::ostringstream out;
  writeAreaResultsCsv(out, areas[0]);
  writeAreaDecisionsCsv(out, areas[0]);
  writeDebriefText(out, debriefOf(areas[0]));
  // Shows that the renumbered computation reached the text forms and was not left out.
  EXPECT_NE(out.str().find("255"), std::string::npos);
  EXPECT_TRUE(writeDebriefPdf(dir.path() / "class.pdf", debriefOf(areas[0]), error)) << error;
}

// A journal of the version before: sound rows are brought over, rows the checks refuse make
// it damaged.
TEST_F(TrustTest, AnOlderJournalIsBroughtUpToDateOrRefusedForItsFigures) {
  // The same row twice, once with a game length the checks accept and once with the 0 they refuse,
  // so the different outcome comes from that figure alone.
  for (const int gameLength : {17, 0}) {
    SCOPED_TRACE(gameLength);
    TempDirectory d;
    {
      sql::Database old(d.path() / kJournalFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      // Builds the tables from nothing up to version 2, inside a block that closes the connection
      // before the journal opens the file.
      upgradeJournal(old, 0, 2);
      old.exec("INSERT INTO markets VALUES (1, 'A', 2, " + std::to_string(gameLength) +
               ", '930303', '0905', 'new', 'x', 't')");
    }
    JournalOpening o;
    auto journal = MarketJournal::open(d.path(), o);
    // Holds for both lengths: when the old file is refused and moved aside, a new journal takes
    // its place and play can be recorded.
    ASSERT_NE(journal, nullptr);
    journal.reset();
    if (gameLength == 0) {
      EXPECT_EQ(o.kind, JournalOpening::Kind::kMovedAside);
      continue;
    }
    EXPECT_EQ(o.kind, JournalOpening::Kind::kOpened);
    EXPECT_EQ(one(d.path() / kJournalFile, "PRAGMA user_version"), std::to_string(kJournalVersion));
    EXPECT_EQ(one(d.path() / kJournalFile, "SELECT game_length FROM markets"), "17");
    sql::Database now(d.path() / kJournalFile, SQLITE_OPEN_READONLY);
    // An empty difference means that the upgraded tables match those the current version expects,
    // not merely that the version number was raised.
    EXPECT_EQ(schemaDifference(now, kJournalVersion), "");
  }
}

TEST_F(TrustTest, ATransactionLeftWithoutItsCommitIsRolledBackAndLaterWritesWork) {
  JournalOpening o;
  auto journal = MarketJournal::open(dir.path(), o);
  SimulatedMarket s = startSimulatedMarket(testing::shippedFactors(), 2, journal.get());
  playPeriod(s, journal.get());
  auto& database = journal->database();
  // Leaves a mark inside the open transaction: XXXX can be seen from another connection only if
  // the transaction was committed.
  const auto touch = [&] { database.exec("UPDATE sessions SET run_time = 'XXXX'"); };
  // An exception between the start and the commit.
  EXPECT_THROW(journal->record([&] {
    touch();
    // An exception that is not a database error passes through record to the caller, but the
    // transaction must be rolled back on the way. The constraint error further down comes back as
    // false instead.
    throw std::runtime_error("in the middle");
  }),
               std::runtime_error);
  // A constraint error there.
  EXPECT_FALSE(journal->record([&] {
    touch();
    database.exec("UPDATE markets SET area = 'Z'");
  }));
  EXPECT_NE(one(db(), "SELECT run_time FROM sessions"), "XXXX");

  // This run's next events are written, and so are another program's writes.
  playPeriod(s, journal.get());
  EXPECT_TRUE(journal->writing());
  EXPECT_EQ(one(db(), "SELECT max(computation) FROM computations"), "2");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE asks for the write lock at once. Had a transaction been left open on the
  // journal's connection, the other program would wait these two seconds and then fail as busy.
  sqlite3_busy_timeout(other, 2000);
  EXPECT_EQ(sqlite3_exec(other,
                         "BEGIN IMMEDIATE; UPDATE sessions SET resolved_at = 'then';"
                         " COMMIT",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
}

TEST_F(TrustTest, AJournalBusyForAWhileCatchesUpInOrder) {
  JournalOpening o;
  JournalOptions options;
  // A short wait, so the write against the held lock gives up quickly instead of keeping the test
  // for the usual time.
  options.busyTimeoutMs = 50;
  auto journal = MarketJournal::open(dir.path(), o, options);
  SimulatedMarket s = startSimulatedMarket(testing::shippedFactors(), 2, journal.get());
  playPeriod(s, journal.get());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
  // Takes the write lock without changing anything, which is enough to keep the journal from
  // writing period 2.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  playPeriod(s, journal.get());
  EXPECT_FALSE(journal->writing());
  EXPECT_EQ(journal->takeFailureMessage(),
            " The journal BIJOURNL.DB could not be written (in use). Play goes on ...");
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // Period 3 is the first event after the lock is gone, and writing it has to bring the missed
  // period 2 in before it.
  playPeriod(s, journal.get());
  EXPECT_TRUE(journal->writing());
  journal.reset();
  // Each computation is listed with its parent's number, a dash standing for none. The pair 2<1 is
  // the period missed while the file was busy, and 3<2 shows that the later one hangs on it rather
  // than on period 1.
  EXPECT_EQ(one(db(),
                "SELECT group_concat(c.computation || '<' || coalesce(p.computation, '-'), ' ')"
                " FROM computations c LEFT JOIN computations p ON p.computation_id = c.parent_id"
                " ORDER BY c.computation_id"),
            "0<- 1<0 2<1 3<2");
}

}  // namespace
}  // namespace blax
