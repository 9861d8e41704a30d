// The journal on its own: a market played through the turn rules with the journal as the
// observer, read back with SQLite's own calls; opening a damaged or later journal; writes
// that fail.

#include "journal/journal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "filebase/filebase.h"
#include "journal/fingerprint.h"
#include "journal/journal_reader.h"
#include "journal/schema.h"
#include "rules/simulated_market.h"
#include "tests/game/game_fixture.h"
#include "tests/journal/fault_vfs.h"
#include "tests/journal/sql_reads.h"

namespace blax {
namespace {

using testing::exec;
using testing::one;
using testing::query;
using testing::real;
using testing::TempDirectory;

// A clock that moves on one second at every event.
JournalOptions ticking(std::string vfs = "") {
  // The counter lives behind a shared pointer so that copies of the callback advance one clock. A
  // new call of ticking() starts again at 10:00:00.
  auto seconds = std::make_shared<int>(0);
  JournalOptions o;
  o.vfs = std::move(vfs);
  o.now = [seconds] {
    char text[32];
    // Minutes and seconds wrap and the hour is fixed: a count of 75 gives 10:01:15, and after 3600
    // calls the times repeat.
    std::snprintf(text, sizeof text, "1993-03-03 10:%02d:%02d", *seconds / 60 % 60, *seconds % 60);
    ++*seconds;
    return std::string(text);
  };
  return o;
}

// Gives each test a directory, a factor table and an opening report of its own. Without the factor
// file SetUp skips the test, so no test body runs on an empty table.
struct JournalTest : ::testing::Test {
  void SetUp() override {
    if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
    factors = testing::shippedFactors();
  }
  // Opens the journal in the test's directory and leaves the outcome in `opening`, where a second
  // call reports into the same object. The default argument is evaluated at every call, so each
  // opening gets a fresh clock.
  std::unique_ptr<MarketJournal> open(JournalOptions options = ticking()) {
    auto j = MarketJournal::open(dir.path(), opening, std::move(options));
    return j;
  }
  std::filesystem::path db() const { return dir.path() / kJournalFile; }

  TempDirectory dir;
  FactorTable factors;
  JournalOpening opening;
};

// Checks the digest against the well-known SHA-256 values for the three bytes of "abc", without a
// terminator, and for no input at all.
TEST(Fingerprint, IsSha256) {
  const std::string abc = "abc";
  EXPECT_EQ(sha256Hex({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(JournalTest, KeepsAMarketFromItsStartWithEveryCommitAndComputation) {
  auto journal = open();
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(opening.kind, JournalOpening::Kind::kCreated);
  SimulatedMarket sim = startSimulatedMarket(factors, 3, journal.get());
  // These edits come after the start and before the first period, so each of the three periods
  // commits them. Store 2 is thereby the one store that differs from the others, which the checks
  // below rely on.
  DecisionRecord& store2 = sim.market.workingDecisions[2];
  store2.marginPercent[1] = Real6::fromDouble(41.5);
  store2.advertising = Real6(900);
  for (int p = 1; p <= 3; ++p) playPeriod(sim, journal.get());
  journal->onSessionEnded(sim.market, sim.session, true);
  // The journal is closed here, before SQLite's own calls read the file.
  journal.reset();

  EXPECT_EQ(one(db(), "PRAGMA user_version"), std::to_string(kJournalVersion));
  EXPECT_EQ(one(db(), "PRAGMA application_id"), std::to_string(0x424C4158));
  // WAL mode is recorded in the database file, so a separate connection still sees it after the
  // journal has closed.
  EXPECT_EQ(one(db(), "PRAGMA journal_mode"), "wal");

  const auto markets = query(db(), "SELECT * FROM markets");
  ASSERT_EQ(markets.size(), 1u);
  EXPECT_EQ(markets[0].at("area"), "A");
  EXPECT_EQ(markets[0].at("stores"), "3");
  EXPECT_EQ(markets[0].at("game_length"), "26");
  EXPECT_EQ(markets[0].at("start_date"), "000101");
  EXPECT_EQ(markets[0].at("start_time"), " 000");
  EXPECT_EQ(markets[0].at("origin"), "new");
  // The fingerprint is SHA-256 of the factor file's bytes, as sha256sum tells it.
  FILE* sum = popen(("sha256sum " + testing::factorFilePath().string()).c_str(), "r");
  ASSERT_NE(sum, nullptr);
  // One byte more than the 64 digits, zeroed, so the text is terminated after fread. A sha256sum
  // that cannot run shows up as a short read below, since popen itself can still succeed.
  char hex[65] = {};
  ASSERT_EQ(std::fread(hex, 1, 64, sum), 64u);
  pclose(sum);
  EXPECT_EQ(markets[0].at("factors_sha256"), hex);
  EXPECT_EQ(query(db(), "SELECT * FROM managers").size(), 3u);

  const auto sessions = query(db(), "SELECT * FROM sessions");
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].at("ended_how"), "saved");
  EXPECT_EQ(sessions[0].at("continued"), "0");
  EXPECT_EQ(sessions[0].at("run_date"), "000101");

  // Every store's commit of every period, with what it committed.
  EXPECT_EQ(one(db(), "SELECT count(*) FROM commits"), "9");
  // 41.5 has an exact binary form, so the value comes back as the same short text. The 900.0
  // below, with its decimal point, shows a column read as a real and not as an integer.
  EXPECT_EQ(one(db(), "SELECT marginPercent_1 FROM commits WHERE store = 2 AND period = 2"),
            "41.5");
  EXPECT_EQ(one(db(), "SELECT advertising FROM commits WHERE store = 2 AND period = 3"), "900.0");
  const auto blob = query(db(),
                          "SELECT hex(decisions) AS d FROM commits WHERE store = 2 AND "
                          "period = 3");
  // SQLite's hex() writes upper-case digits, hence %02X. The market still holds the period 3
  // decisions, because nothing has been played since.
  std::string expected;
  for (std::uint8_t b : sim.market.submittedDecisions[2].encode()) {
    char h[3];
    std::snprintf(h, sizeof h, "%02X", b);
    expected += h;
  }
  EXPECT_EQ(blob.at(0).at("d"), expected);

  // The opening computation, then one per period end, each built on the one before; numbered
  // as blaxsim numbers them.
  const auto computations = query(db(), "SELECT * FROM computations ORDER BY computation_id");
  // One opening and three period ends. The opening is computation 0 but already carries period 1,
  // so period 1 occurs twice: in computations 0 and 1.
  ASSERT_EQ(computations.size(), 4u);
  EXPECT_EQ(computations[0].at("kind"), "opening");
  EXPECT_EQ(computations[0].at("parent_id"), "NULL");
  EXPECT_EQ(computations[0].at("computation"), "0");
  EXPECT_EQ(computations[0].at("period"), "1");
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(computations[i].at("kind"), "period");
    // The link is checked by row id, not by computation number, since a loaded state can repeat a
    // number.
    EXPECT_EQ(computations[i].at("parent_id"), computations[i - 1].at("computation_id"));
    EXPECT_EQ(computations[i].at("computation"), std::to_string(i));
    EXPECT_EQ(computations[i].at("period"), std::to_string(i));
  }
  // The last one holds the market's records as the filebase's bytes, and its results as
  // columns.
  const auto last = query(db(),
                          "SELECT length(store_records) AS s, length(history_records) AS h,"
                          " length(activity_summaries) AS a, length(system_log) AS l,"
                          " length(working_decisions) AS w FROM computations"
                          " WHERE computation = 3");
  // Only sizes are checked here: 2148, 1134, 177, 23 and 252 bytes. The contents are compared at
  // the end of the test, through the snapshot.
  EXPECT_EQ(last.at(0).at("s"), std::to_string(3 * 716));
  EXPECT_EQ(last.at(0).at("h"), std::to_string(6 * 189));
  EXPECT_EQ(last.at(0).at("a"), std::to_string(3 * 59));
  EXPECT_EQ(last.at(0).at("l"), "23");
  EXPECT_EQ(last.at(0).at("w"), std::to_string(3 * 84));
  const double netWorth = real(db(),
                               "SELECT r.netWorth FROM store_results r JOIN computations c USING"
                               " (computation_id) WHERE c.computation = 3 AND r.store = 2");
  EXPECT_EQ(netWorth, sim.market.storeRecords[2].netWorth.toDouble());
  // Stores 1 and 3 played with the same untouched decisions, so their results must agree.
  // Comparing them with each other avoids fixing a sales figure in the test.
  EXPECT_EQ(one(db(),
                "SELECT deptSales_4 FROM store_results r JOIN computations c USING"
                " (computation_id) WHERE c.computation = 3 AND r.store = 1"),
            one(db(),
                "SELECT deptSales_4 FROM store_results r JOIN computations c USING"
                " (computation_id) WHERE c.computation = 3 AND r.store = 3"));
  EXPECT_EQ(one(db(), "SELECT areaLetter FROM store_results LIMIT 1"), "A");

  // Read back through the reader, the latest state is the market's records to the bit.
  std::string error;
  auto reader = JournalReader::open(db(), error);
  ASSERT_NE(reader, nullptr) << error;
  const auto line = reader->lineage(reader->latestMarket('A')->id);
  ASSERT_EQ(line.size(), 4u);
  EXPECT_EQ(line.back().state, snapshotOf(sim.market, 0, 3));
}

// Plays two periods and saves, then loads that state in a second session, plays one more period
// and gives it up. The journal must tie both sessions to one market, yet keep the abandoned period
// out of the line of play.
TEST_F(JournalTest, AContinuedMarketGoesOnFromTheComputationItWasLoadedFrom) {
  auto journal = open();
  SimulatedMarket sim = startSimulatedMarket(factors, 2, journal.get());
  playPeriod(sim, journal.get());
  playPeriod(sim, journal.get());
  journal->onSessionEnded(sim.market, sim.session, true);
  const AreaSnapshot saved = snapshotOf(sim.market, 0, 2);

  // A second session loads the area as the save left it.
  SimulatedMarket later;
  // The second market starts blank, so it is given its factor table and activity summaries before
  // the snapshot is loaded into it.
  later.market.factors = factors;
  later.market.activitySummaries = sim.market.activitySummaries;
  loadSnapshot(saved, later.market);
  later.session = sim.session;
  later.session.continuingMarket = true;
  later.session.startDate = "000102";
  // This goes through openMarket directly, because startSimulatedMarket would begin a new market
  // and not continue the saved one.
  openMarket(later.market, later.session, journal.get());
  playPeriod(later, journal.get());
  journal->onSessionEnded(later.market, later.session, false);  // N: given up
  journal.reset();

  EXPECT_EQ(one(db(), "SELECT count(*) FROM markets"), "1");
  const auto loaded = query(db(), "SELECT * FROM computations WHERE kind = 'loaded'");
  ASSERT_EQ(loaded.size(), 1u);
  // The loaded state gets a row of its own, whose parent is the saved period's row. It repeats
  // that row's number, 2, and does not take the next one.
  EXPECT_EQ(loaded[0].at("parent_id"),
            one(db(),
                "SELECT computation_id FROM computations WHERE computation = 2 AND"
                " kind = 'period'"));
  EXPECT_EQ(loaded[0].at("computation"), "2");
  EXPECT_EQ(one(db(), "SELECT ended_how FROM sessions WHERE session_id = 2"), "discarded");

  // The line of play leaves out what was given up.
  std::string error;
  auto reader = JournalReader::open(db(), error);
  ASSERT_NE(reader, nullptr) << error;
  const auto line = reader->lineage(reader->latestMarket('A')->id);
  // The line holds computations 0, 1 and 2. Both the loaded row and the period played after it
  // belong to the discarded session and are left out.
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line.back().computation, 2);
  EXPECT_EQ(line.back().state, saved);
}

// Four periods are played with no journal attached, so the first row the journal can write is the
// loaded state. It has no parent and keeps number 4, and the next period becomes 5.
TEST_F(JournalTest, AMarketPlayedBeforeTheJournalIsKeptFromTheStateLoaded) {
  SimulatedMarket sim = startSimulatedMarket(factors, 2);
  for (int p = 1; p <= 4; ++p) playPeriod(sim);
  auto journal = open();
  sim.session.continuingMarket = true;
  openMarket(sim.market, sim.session, journal.get());
  playPeriod(sim, journal.get());
  journal.reset();

  EXPECT_EQ(one(db(), "SELECT origin FROM markets"), "loaded");
  const auto rows = query(db(), "SELECT kind, parent_id, computation FROM computations");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("kind"), "loaded");
  EXPECT_EQ(rows[0].at("parent_id"), "NULL");
  EXPECT_EQ(rows[0].at("computation"), "4");
  EXPECT_EQ(rows[1].at("computation"), "5");
}

// Leaving the inner scope destroys the journal with no call to onSessionEnded, which is how a
// killed game leaves it.
TEST_F(JournalTest, ASessionLeftWithoutItsEndIsMarkedAtTheNextOpening) {
  {
    auto journal = open();
    SimulatedMarket sim = startSimulatedMarket(factors, 2, journal.get());
    playPeriod(sim, journal.get());
  }
  // The read helper gives an SQL NULL as the text "NULL", so this means that no ending was
  // recorded.
  EXPECT_EQ(one(db(), "SELECT ended_how FROM sessions"), "NULL");
  auto again = open();
  EXPECT_EQ(opening.kind, JournalOpening::Kind::kOpened);
  const auto session = query(db(), "SELECT ended_how, ended_at FROM sessions");
  EXPECT_EQ(session.at(0).at("ended_how"), "unanswered");
  // The end is dated by the last computation kept, not by the moment of the reopening.
  EXPECT_EQ(session.at(0).at("ended_at"), one(db(), "SELECT max(computed_at) FROM computations"));
}

// What is in the way of a journal, and what the game is told about it.
struct Damage {
  const char* what;
  // Called with an empty directory, it must leave a file under the journal's name there, because
  // the test reads that file before opening the journal.
  std::function<void(const std::filesystem::path&)> make;
  const char* message;
};

// Leaves a journal with an opening and one period but no session end. It is closed on return, so
// callers can then alter the file.
void makeJournal(const std::filesystem::path& dir) {
  JournalOpening o;
  auto j = MarketJournal::open(dir, o, ticking());
  SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), 2, j.get());
  playPeriod(sim, j.get());
}

constexpr const char* kDamaged =
    " The journal BIJOURNL.DB is damaged and was kept as BIJOURNL.DB.bad ...";

// Each case puts a bad file in a directory of its own, so the name it is kept under is the plain
// .bad one. Opening must still return a working journal, with the old file unchanged byte for
// byte.
TEST_F(JournalTest, ADamagedOrLaterJournalIsKeptAsideAndANewOneStarted) {
  const std::vector<Damage> cases = {
      {"not a database",
       [](const std::filesystem::path& d) {
         testing::writeFileBytes(d / kJournalFile, std::vector<std::uint8_t>(5000, 'x'));
       },
       kDamaged},
      {"another program's database",
       [](const std::filesystem::path& d) {
         // This is a sound SQLite database without the journal's tables. It is reported with the
         // same message as a damaged one.
         exec(d / kJournalFile, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('hi')");
       },
       kDamaged},
      {"failing its integrity check",
       [](const std::filesystem::path& d) {
         makeJournal(d);
         // Past the header: the pages of the tables, scribbled over.
         auto bytes = testing::fileBytes(d / kJournalFile);
         // Changes every seventh byte from offset 8192 up to 24576 or the end of the file,
         // whichever comes first. XOR with a nonzero value alters each byte it touches, whatever
         // was there.
         for (std::size_t i = 4096 * 2; i < bytes.size() && i < 4096 * 6; i += 7) bytes[i] ^= 0x5a;
         testing::writeFileBytes(d / kJournalFile, bytes);
       },
       kDamaged},
      {"of a later version",
       [](const std::filesystem::path& d) {
         makeJournal(d);
         // The file is intact except for its version, so the version check alone must refuse it.
         // The number has to stay above kJournalVersion for this case to hold.
         exec(d / kJournalFile, "PRAGMA user_version = 7");
       },
       " The journal BIJOURNL.DB is of a later version, kept as BIJOURNL.DB.bad ..."},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory d;
    c.make(d.path());
    // Taken before the opening, which moves the file away and puts a new one under its name.
    const auto before = testing::fileBytes(d.path() / kJournalFile);
    JournalOpening o;
    auto journal = MarketJournal::open(d.path(), o, ticking());
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(o.kind, JournalOpening::Kind::kMovedAside);
    EXPECT_EQ(o.message, c.message);
    // The later-version message is the longest of these cases at 75 characters, which leaves one
    // to spare.
    EXPECT_LE(o.message.size(), 76u) << "the message and its *** fit the line";
    EXPECT_EQ(testing::fileBytes(d.path() / "BIJOURNL.DB.bad"), before);
    // The new one works.
    SimulatedMarket sim = startSimulatedMarket(factors, 2, journal.get());
    playPeriod(sim, journal.get());
    journal.reset();
    // The opening and one period, so the new journal holds nothing from the old file.
    EXPECT_EQ(one(d.path() / kJournalFile, "SELECT count(*) FROM computations"), "2");
  }
}

TEST_F(JournalTest, AnEarlierJournalKeptAsideIsNotOverwritten) {
  testing::writeFileBytes(db(), std::vector<std::uint8_t>(100, 'a'));
  // The returned journal is dropped at once and so closed, which lets the next line overwrite its
  // file.
  open();
  testing::writeFileBytes(db(), std::vector<std::uint8_t>(100, 'b'));
  auto journal = open();
  EXPECT_EQ(opening.message,
            " The journal BIJOURNL.DB is damaged and was kept as BIJOURNL.DB.bad2 ...");
  EXPECT_EQ(testing::fileBytes(dir.path() / "BIJOURNL.DB.bad"),
            std::vector<std::uint8_t>(100, 'a'));
  EXPECT_EQ(testing::fileBytes(dir.path() / "BIJOURNL.DB.bad2"),
            std::vector<std::uint8_t>(100, 'b'));
}

// SQLite takes a file of zero length as an empty database. It therefore counts as opened, not
// created, and nothing is moved aside.
TEST_F(JournalTest, AnEmptyFileBecomesTheJournal) {
  testing::writeFileBytes(db(), {});
  auto journal = open();
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(opening.kind, JournalOpening::Kind::kOpened);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "BIJOURNL.DB.bad"));
}

// A class's shared folder: every account of the group writes the filebase, and so must be
// able to write the journal that the first account's game made beside it.
TEST_F(JournalTest, ANewJournalTakesTheGroupAndModeOfTheFilebasesFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another group needs root here";
  constexpr unsigned kGroup = 100;  // a group the creator belongs to besides its own
  // With this mask a file created as 0664 would come out as 0644, so the mode expected below
  // cannot arise from creation alone.
  const mode_t oldMask = ::umask(022);
  for (const char* f : {kSystemLogFile, kActivitySummaryFile}) {
    testing::writeFileBytes(dir.path() / f, {});
    ASSERT_EQ(::chmod((dir.path() / f).c_str(), 0664), 0);
    ASSERT_EQ(::chown((dir.path() / f).c_str(), 0, kGroup), 0);
  }
  auto journal = open();
  ::umask(oldMask);
  ASSERT_NE(journal, nullptr);
  // The write-ahead log and shared-memory files are checked while the journal is open, since
  // SQLite normally removes them when the last connection closes. An account that could not write
  // them could not write the journal either.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::path file = db();
    file += suffix;
    struct stat st {};
    // The mask drops the file type bits and leaves the permissions to compare.
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07777, 0664u) << file;
    EXPECT_EQ(st.st_gid, kGroup) << file;
  }
}

TEST_F(JournalTest, AJournalThatCannotBeCreatedLetsTheGameGoOn) {
  // Declared before the journal, so it is destroyed after it: the connection needs its VFS until
  // it closes.
  testing::FaultVfs vfs;
  vfs.failCreation(EROFS);
  auto journal = open(ticking(vfs.name()));
  EXPECT_EQ(journal, nullptr);
  EXPECT_EQ(opening.kind, JournalOpening::Kind::kUnavailable);
  EXPECT_EQ(opening.message,
            " The journal BIJOURNL.DB cannot be used (read-only). Play goes on ...");
  EXPECT_LE(opening.message.size(), 76u);
}

// Play goes through three phases: a period written normally, one whose writes fail, and one after
// the fault is lifted. The failure must be told once, and the period that could not be written
// must still reach the file ahead of the next.
TEST_F(JournalTest, AWriteThatFailsIsToldOnceAndWhatWaitedFollowsInOrder) {
  const std::vector<std::pair<int, std::string>> cases = {
      {ENOSPC, " The journal BIJOURNL.DB could not be written (disk full). Play goes on ..."},
      {EIO, " The journal BIJOURNL.DB could not be written (I/O error). Play goes on ..."},
  };
  for (const auto& [error, message] : cases) {
    SCOPED_TRACE(message);
    TempDirectory d;
    testing::FaultVfs vfs;
    JournalOpening o;
    auto journal = MarketJournal::open(d.path(), o, ticking(vfs.name()));
    ASSERT_NE(journal, nullptr);
    SimulatedMarket sim = startSimulatedMarket(factors, 2, journal.get());
    playPeriod(sim, journal.get());
    EXPECT_EQ(journal->takeFailureMessage(), std::nullopt);

    // Set only after a good period, so the failure hits a journal already in use and not its
    // opening.
    vfs.failWrites(error);
    playPeriod(sim, journal.get());
    // Shows that the fault was really met; otherwise the checks after it would say nothing about
    // failed writes.
    EXPECT_GT(vfs.writesFailed(), 0);
    // Taking the message also clears it: the same call after the next period finds none.
    EXPECT_EQ(journal->takeFailureMessage(), message);
    EXPECT_LE(message.size(), 76u);
    EXPECT_FALSE(journal->writing());

    // The disk has room again: the next event writes the ones that waited first, in order,
    // each on the one before it, and nothing more is said.
    vfs.failWrites(0);
    playPeriod(sim, journal.get());
    EXPECT_TRUE(journal->writing());
    EXPECT_EQ(journal->takeFailureMessage(), std::nullopt);
    journal->onSessionEnded(sim.market, sim.session, true);
    journal.reset();
    // Each item reads computation<parent. The left join keeps the opening, which has no parent and
    // shows "-". The 2<1 is the period played during the failure, and 3<2 shows that the later one
    // was linked to it and did not skip it.
    EXPECT_EQ(one(d.path() / kJournalFile,
                  "SELECT group_concat(c.computation || '<' || coalesce(p.computation, '-'), ' ')"
                  " FROM computations c LEFT JOIN computations p ON p.computation_id ="
                  " c.parent_id ORDER BY c.computation_id"),
              "0<- 1<0 2<1 3<2");
    // Two stores by three periods, so the commits made while writes failed are there too.
    EXPECT_EQ(one(d.path() / kJournalFile, "SELECT count(*) FROM commits"), "6");
    EXPECT_EQ(one(d.path() / kJournalFile, "SELECT ended_how FROM sessions"), "saved");
  }
}

// The reader is given a missing file, a journal of a later version and a file that is no database.
// Each must yield no reader and a message that names the reason.
TEST_F(JournalTest, ReadingRefusesWhatIsNoJournal) {
  std::string error;
  EXPECT_EQ(JournalReader::open(db(), error), nullptr);
  EXPECT_NE(error.find("there is no such journal"), std::string::npos);
  makeJournal(dir.path());
  // As in the later-version case above, this number must stay above kJournalVersion.
  exec(db(), "PRAGMA user_version = 9");
  EXPECT_EQ(JournalReader::open(db(), error), nullptr);
  EXPECT_NE(
      error.find("version 9, this program reads versions up to " + std::to_string(kJournalVersion)),
      std::string::npos)
      << error;
  testing::writeFileBytes(db(), std::vector<std::uint8_t>(4096, 'z'));
  EXPECT_EQ(JournalReader::open(db(), error), nullptr);
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

}  // namespace
}  // namespace blax
