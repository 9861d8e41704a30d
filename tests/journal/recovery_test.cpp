// The journal in the game: a game killed after a period end is offered back at the next start
// and restored to exactly the files its save would have written; N gives the periods up; a
// journal write that fails is told once and the save still saves; a damaged journal is
// moved aside. Each program run is the real game on the headless PC over a real filebase.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/game.h"
#include "journal/journal_reader.h"
#include "journal/replay.h"
#include "platform/headless.h"
#include "tests/game/game_fixture.h"
#include "tests/journal/fault_vfs.h"
#include "tests/journal/sql_reads.h"

namespace blax {
namespace {

using testing::TempDirectory;

constexpr DateTime kInitialized{1993, 3, 1, 16, 30, 0, 0};
constexpr DateTime kPlayed{1993, 3, 3, 9, 5, 7, 0};
constexpr DateTime kNextDay{1993, 3, 4, 14, 2, 33, 0};
constexpr DateTime kDayAfter{1993, 3, 5, 8, 12, 44, 0};

const std::vector<std::string> kFilebase = {"BISYSLOG.DAT", "BI0LG.DAT", "BI0DR.DAT", "BI0SD.DAT",
                                            "BI0LD.DAT"};

// A waiting message as the message line shows it: the text, then *** at column 77.
std::string waiting(const std::string& message) {
  return message + std::string(76 - message.size(), ' ') + "***";
}

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Program : testing::GameRun {
  // A new market's game length is drawn from `draws`: r = 50 and 2 make 17 periods.
  Program(const std::filesystem::path& dir, std::string_view script, const DateTime& start,
          JournalOptions journal = {}, std::initializer_list<int> draws = {50, 2})
      : GameRun(dir, script, start, draws) {
    game.journalWith(std::move(journal));
  }
  Program(const std::filesystem::path& dir, std::string_view script, const DateTime& start,
          FileOps& ops)
      : GameRun(dir, script, start, ops, {50, 2}) {}
};

std::string newMarketKeys() { return "Enter 1 2 'Ann' Enter 'Ben' Enter"; }
// One period, its completion message dismissed.
std::string periodKeys() { return " F1 F10 x F2 F10 x End x"; }
std::string periods(int n) {
  std::string keys;
  for (int p = 1; p <= n; ++p) keys += periodKeys();
  return keys;
}
// Keys up to the last period end of `n`, the program then waiting at its completion message.
std::string playedUntilPeriodEnd(std::string start, int n) {
  return start + periods(n - 1) + " F1 F10 x F2 F10 x End";
}

// Runs the game in a child process until its script has run out, then ends the child with
// `signal`, as a closed window or a kill would.
void playAndKill(const std::filesystem::path& dir, const std::string& keys, const DateTime& at,
                 int signal) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);  // never outlives the test
    Program p(dir, keys, at);
    p.run();
    const char c = 'k';
    if (::write(ready[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(kill(child, signal), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), signal);
}

std::string sessionsOf(const std::filesystem::path& dir) {
  sqlite3* h = nullptr;
  sqlite3_open_v2((dir / kJournalFile).c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  std::string out;
  sqlite3_exec(
      h, "SELECT ended_how, coalesce(resolution, '-') FROM sessions ORDER BY session_id",
      [](void* o, int, char** v, char**) {
        *static_cast<std::string*>(o) += std::string(v[0] ? v[0] : "open") + "/" + v[1] + " ";
        return 0;
      },
      &out, nullptr);
  sqlite3_close(h);
  return out;
}

struct RecoveryTest : ::testing::Test {
  void SetUp() override {
    if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
    testing::writeEmptyFilebase(killed.path(), kInitialized);
    testing::writeEmptyFilebase(saved.path(), kInitialized);
  }
  void expectSameFilebase() {
    for (const std::string& f : kFilebase) {
      EXPECT_EQ(bytesOf(killed.path() / f), bytesOf(saved.path() / f)) << f;
    }
  }
  TempDirectory killed;  // the session that was ended without its save question
  TempDirectory saved;   // the same session, saved
};

struct Kill {
  int signal;
  int periods;
};

TEST_F(RecoveryTest, AGameKilledAfterAPeriodEndIsRestoredAsItsSaveWouldHaveWrittenIt) {
  for (const Kill k : {Kill{SIGKILL, 1}, Kill{SIGKILL, 2}, Kill{SIGKILL, 3}, Kill{SIGHUP, 3}}) {
    SCOPED_TRACE("signal " + std::to_string(k.signal) + " after period " +
                 std::to_string(k.periods));
    TempDirectory killedHere, savedHere;
    testing::writeEmptyFilebase(killedHere.path(), kInitialized);
    testing::writeEmptyFilebase(savedHere.path(), kInitialized);
    playAndKill(killedHere.path(), playedUntilPeriodEnd(newMarketKeys(), k.periods), kPlayed,
                k.signal);
    Program reference(savedHere.path(), newMarketKeys() + periods(k.periods) + " Esc y y", kPlayed);
    ASSERT_EQ(reference.run(), 0);

    {
      Program asked(killedHere.path(), "Enter", kNextDay);
      EXPECT_EQ(asked.run(), -1);
      const bool one = k.periods == 1;
      EXPECT_EQ(asked.text(1, 24, 68),
                std::string(" Market area A: ") + std::to_string(k.periods) +
                    (one ? " period played after the last save was not saved.  "
                         : " periods played after the last save were not saved."));
      EXPECT_EQ(asked.text(1, 25, 22), one ? " Restore it (Y/N) ?   " : " Restore them (Y/N) ? ");
      EXPECT_EQ(asked.hp.attrAt(1, 24), 0x74);
    }
    {
      Program restore(killedHere.path(), "Enter y Esc", kNextDay);
      EXPECT_EQ(restore.run(), 0);
    }
    for (const std::string& f : kFilebase) {
      EXPECT_EQ(bytesOf(killedHere.path() / f), bytesOf(savedHere.path() / f)) << f;
    }
    EXPECT_EQ(sessionsOf(killedHere.path()), "unanswered/restored ");

    // Asked once: the next start goes straight to the summary, which lists the market.
    Program next(killedHere.path(), "Enter", kDayAfter);
    EXPECT_EQ(next.run(), -1);
    EXPECT_EQ(next.text(1, 25, 24), "  Enter your choice ... ");
    EXPECT_NE(next.row(7).find("A        " + std::to_string(k.periods) + "       1     Ann"),
              std::string::npos)
        << next.row(7);
  }
}

TEST_F(RecoveryTest, AContinuedMarketIsRestoredToo) {
  for (const auto& dir : {killed.path(), saved.path()}) {
    Program first(dir, newMarketKeys() + periods(1) + " Esc y y", kPlayed);
    ASSERT_EQ(first.run(), 0);
  }
  playAndKill(killed.path(), playedUntilPeriodEnd("Enter 2 a", 2), kNextDay, SIGKILL);
  Program reference(saved.path(), "Enter 2 a" + periods(2) + " Esc y y", kNextDay);
  ASSERT_EQ(reference.run(), 0);

  Program restore(killed.path(), "Enter y Esc", kDayAfter);
  EXPECT_EQ(restore.run(), 0);
  expectSameFilebase();
  EXPECT_EQ(sessionsOf(killed.path()), "saved/- unanswered/restored ");
}

TEST_F(RecoveryTest, AFinishedGameIsRestoredWithItsEnd) {
  // r = 0 draws the shortest game, nine periods.
  auto play = [](const std::filesystem::path& dir, const std::string& keys) {
    Program p(dir, keys, kPlayed, {}, {0});
    return p.run();
  };
  const std::string nine = playedUntilPeriodEnd(newMarketKeys(), 9);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    Program p(killed.path(), nine, kPlayed, {}, {0});
    p.run();
    const char c = 'k';
    if (::write(ready[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // The save comes after the END OF GAME screen, which marks the winner in the summaries.
  ASSERT_EQ(play(saved.path(), newMarketKeys() + periods(9) + " Esc y x y"), 0);

  Program restore(killed.path(), "Enter y Esc", kNextDay);
  EXPECT_EQ(restore.run(), 0);
  expectSameFilebase();
  const auto summaries = bytesOf(killed.path() / "BI0LG.DAT");
  EXPECT_EQ(summaries[45], 'Y');  // finished
  EXPECT_EQ(summaries[46], 'Y');  // store 1 wins the tie
}

TEST_F(RecoveryTest, NoGivesThePeriodsUpAndTheyAreNotOfferedAgain) {
  std::vector<std::vector<std::uint8_t>> before;
  for (const std::string& f : kFilebase) before.push_back(bytesOf(killed.path() / f));
  playAndKill(killed.path(), playedUntilPeriodEnd(newMarketKeys(), 2), kPlayed, SIGKILL);
  {
    Program no(killed.path(), "Enter n Esc", kNextDay);
    EXPECT_EQ(no.run(), 0);
  }
  for (std::size_t i = 0; i < kFilebase.size(); ++i) {
    EXPECT_EQ(bytesOf(killed.path() / kFilebase[i]), before[i]) << kFilebase[i];
  }
  EXPECT_EQ(sessionsOf(killed.path()), "unanswered/discarded ");
  Program next(killed.path(), "Enter", kDayAfter);
  EXPECT_EQ(next.run(), -1);
  EXPECT_EQ(next.text(1, 25, 24), "  Enter your choice ... ");
}

TEST_F(RecoveryTest, EitherAnswerLeavesTheSummaryAsAStartWithoutTheQuestionDrawsIt) {
  // Cell for cell, colours included: nothing of the question's rows stays behind, and the
  // screen cleared after it is cleared in 0x07, to the last column.
  for (const char* answer : {"n", "y"}) {
    SCOPED_TRACE(answer);
    TempDirectory here;
    testing::writeEmptyFilebase(here.path(), kInitialized);
    playAndKill(here.path(), playedUntilPeriodEnd(newMarketKeys(), 2), kPlayed, SIGKILL);
    std::array<std::uint16_t, TextScreen::kCells> got{};
    {
      Program answered(here.path(), std::string("Enter ") + answer, kNextDay);
      EXPECT_EQ(answered.run(), -1);
      got = answered.hp.screen().cells();
    }
    Program next(here.path(), "Enter", kNextDay);
    EXPECT_EQ(next.run(), -1);
    ASSERT_EQ(next.text(1, 25, 24), "  Enter your choice ... ");
    const auto& want = next.hp.screen().cells();
    for (int i = 0; i < TextScreen::kCells; ++i) {
      EXPECT_EQ(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)])
          << "column " << i % 80 + 1 << " row " << i / 80 + 1;
    }
    for (int y = 1; y <= 25; ++y)
      EXPECT_EQ(got[static_cast<std::size_t>(y * 80 - 1)] >> 8, 0x07) << y;
  }
}

TEST_F(RecoveryTest, NoAtTheSaveQuestionIsNotOfferedBack) {
  {
    Program session(killed.path(), newMarketKeys() + periods(2) + " Esc y n", kPlayed);
    ASSERT_EQ(session.run(), 0);
  }
  EXPECT_EQ(sessionsOf(killed.path()), "discarded/- ");
  Program next(killed.path(), "Enter", kNextDay);
  EXPECT_EQ(next.run(), -1);
  EXPECT_EQ(next.text(1, 25, 24), "  Enter your choice ... ");
}

TEST_F(RecoveryTest, ARestoreThatCannotBeSavedIsOfferedAgain) {
  playAndKill(killed.path(), playedUntilPeriodEnd(newMarketKeys(), 2), kPlayed, SIGKILL);
  testing::FullDiskOps full;  // the restore's save fails once: the periods stay offered
  full.failures = 1;
  {
    Program restore(killed.path(), "Enter y", kNextDay, full);
    EXPECT_EQ(restore.run(), -1);
    EXPECT_EQ(restore.text(1, 25, 79),
              waiting(" Save failed on BISYSLOG.DAT: error 28, No space left on device"));
  }
  EXPECT_EQ(sessionsOf(killed.path()), "unanswered/- ");
  Program again(killed.path(), "Enter", kNextDay);
  EXPECT_EQ(again.run(), -1);
  EXPECT_EQ(again.text(1, 25, 21), " Restore them (Y/N) ?");
}

// Writes to the journal fail from the second period's last commit on, as on a disk that fills
// up, so that the period end's write fails; the disk is freed again right after it.
struct FillsUp : TurnObserver {
  testing::FaultVfs& vfs;
  int error;
  FillsUp(testing::FaultVfs& v, int e) : vfs(v), error(e) {}
  void onCommitted(const MarketState&, const SessionState& s, int store) override {
    if (s.currentPeriod == 2 && store == 2) vfs.failWrites(error);
  }
  void onComputed(const MarketState&, const SessionState&, int period) override {
    if (period == 2) vfs.failWrites(0);
  }
};

TEST_F(RecoveryTest, AJournalWriteThatFailsIsToldOnceAndTheSaveStillSaves) {
  testing::FaultVfs vfs;
  JournalOptions throughVfs;
  throughVfs.vfs = vfs.name();
  FillsUp fills(vfs, ENOSPC);
  const std::string message =
      " The journal BIJOURNL.DB could not be written (disk full). Play goes on ...";
  {
    Program p(killed.path(), newMarketKeys() + periods(1) + " F1 F10 x F2 F10 x End", kPlayed,
              throughVfs);
    p.game.observeTurns(&fills);
    EXPECT_EQ(p.run(), -1);
    EXPECT_EQ(p.text(1, 25, 79), waiting(message));
  }
  testing::writeEmptyFilebase(killed.path(), kInitialized);
  std::filesystem::remove(killed.path() / kJournalFile);
  {
    // The extra x after the second period end dismisses the journal's message. The third
    // period end says no more of it.
    Program p(
        killed.path(),
        newMarketKeys() + periods(1) + " F1 F10 x F2 F10 x End x x" + " F1 F10 x F2 F10 x End",
        kPlayed, throughVfs);
    p.game.observeTurns(&fills);
    EXPECT_EQ(p.run(), -1);
    EXPECT_EQ(p.text(1, 25, 79),
              waiting("Decision Evaluation for Period  3 now Completed for Review."));
  }
  testing::writeEmptyFilebase(killed.path(), kInitialized);
  std::filesystem::remove(killed.path() / kJournalFile);
  Program p(killed.path(),
            newMarketKeys() + periods(1) + " F1 F10 x F2 F10 x End x x" + periods(2) + " Esc y y",
            kPlayed, throughVfs);
  p.game.observeTurns(&fills);
  EXPECT_EQ(p.run(), 0);
  // The journal caught up once the disk had room again, and kept how the session ended.
  sqlite3* h = nullptr;
  sqlite3_open_v2((killed.path() / kJournalFile).c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(h, "SELECT group_concat(computation, ' ') FROM computations", -1, &q, nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "0 1 2 3 4");
  sqlite3_finalize(q);
  sqlite3_close(h);
  Program reference(saved.path(), newMarketKeys() + periods(4) + " Esc y y", kPlayed);
  ASSERT_EQ(reference.run(), 0);
  expectSameFilebase();
  EXPECT_EQ(sessionsOf(killed.path()), "saved/- ");
}

TEST_F(RecoveryTest, ADamagedJournalIsMovedAsideAtTheStart) {
  {
    std::ofstream junk(killed.path() / kJournalFile, std::ios::binary);
    junk << std::string(3000, '#');
  }
  {
    Program p(killed.path(), "Enter", kPlayed);
    EXPECT_EQ(p.run(), -1);
    EXPECT_EQ(p.text(1, 25, 79),
              waiting(" The journal BIJOURNL.DB is damaged and was kept as BIJOURNL.DB.bad ..."));
  }
  EXPECT_EQ(bytesOf(killed.path() / "BIJOURNL.DB.bad"),
            std::vector<std::uint8_t>(3000, static_cast<std::uint8_t>('#')));
  // The new journal keeps the next session.
  Program p(killed.path(), "Enter x" + newMarketKeys().substr(5) + periods(1) + " Esc y y",
            kNextDay);
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(sessionsOf(killed.path()), "saved/- ");
}

// A trigger put in with the sqlite3 shell that would never end (or would rewrite what the game
// restores) runs nothing: the start goes on at once, the journal is moved aside and named.
TEST_F(RecoveryTest, AJournalWithATriggerOfItsOwnIsMovedAsideAndTheGameGoesOn) {
  playAndKill(killed.path(), playedUntilPeriodEnd(newMarketKeys(), 2), kPlayed, SIGKILL);
  testing::exec(killed.path() / kJournalFile,
                "CREATE TRIGGER spin AFTER UPDATE ON sessions BEGIN SELECT count(*) FROM (WITH"
                " RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT x FROM r);"
                " END");
  const auto started = std::chrono::steady_clock::now();
  Program p(killed.path(), "Enter", kNextDay);
  EXPECT_EQ(p.run(), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(p.text(1, 25, 79),
            waiting(" The journal BIJOURNL.DB is damaged and was kept as BIJOURNL.DB.bad ..."));
  EXPECT_TRUE(std::filesystem::exists(killed.path() / "BIJOURNL.DB.bad"));
}

// The game's own journal computes again to the last bit, even for a market set up over the
// history an earlier market left in its area (whose price levels the set-up keeps).
TEST_F(RecoveryTest, TheGamesJournalReplays) {
  {
    auto history = bytesOf(killed.path() / "BI0SD.DAT");
    for (int k = 0; k < 6; ++k) {
      Real6::fromDouble(100.5 + k).encode(history.data() + k * HistoryRecord::kSize + 57);
      Real6::fromDouble(0.75 - 0.01 * k).encode(history.data() + k * HistoryRecord::kSize + 63);
    }
    std::ofstream(killed.path() / "BI0SD.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(history.data()),
               static_cast<std::streamsize>(history.size()));
  }
  {
    Program first(killed.path(), newMarketKeys() + periods(2) + " Esc y y", kPlayed);
    ASSERT_EQ(first.run(), 0);
  }
  {
    Program second(killed.path(), "Enter 2 a" + periods(3) + " Esc y y", kNextDay);
    ASSERT_EQ(second.run(), 0);
  }
  std::string error;
  auto reader = JournalReader::open(killed.path() / kJournalFile, error);
  ASSERT_NE(reader, nullptr) << error;
  const ReplayReport report = replayMarket(*reader, 'A', testing::shippedFactors());
  EXPECT_EQ(report.message, "All 6 computations of market area A match the journal.");
}

// A session that ran without its journal and saved: the periods the journal still holds grew
// from a state that save replaced, and offering them would put them over the newer save.
TEST_F(RecoveryTest, PeriodsThatASaveWithoutTheJournalReplacedAreNotOffered) {
  struct Way {
    const char* what;
    std::string keys;  // the session that saves without the journal
    bool journalAway;  // the journal cannot be opened at all (a directory in its place)
    int writeError;    // or every write to it fails
  };
  const std::vector<Way> ways = {
      {"the journal cannot be opened", "Enter x 2 a" + periods(1) + " Esc y y", true, 0},
      {"every write fails", "Enter 2 a x" + periods(1) + " Esc y y", false, ENOSPC},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    TempDirectory dir;
    testing::writeEmptyFilebase(dir.path(), kInitialized);
    {
      Program first(dir.path(), newMarketKeys() + periods(1) + " Esc y y", kPlayed);
      ASSERT_EQ(first.run(), 0);
    }
    playAndKill(dir.path(), playedUntilPeriodEnd("Enter 2 a", 2), kNextDay, SIGKILL);
    const auto journal = dir.path() / kJournalFile, away = dir.path() / "away";
    {
      testing::FaultVfs vfs;
      vfs.failWrites(way.writeError);
      JournalOptions options;
      if (way.writeError != 0) options.vfs = vfs.name();
      if (way.journalAway) {
        std::filesystem::rename(journal, away);
        std::filesystem::create_directory(journal);
      }
      Program without(dir.path(), way.keys, kNextDay, options);
      EXPECT_EQ(without.run(), 0) << without.row(25);
      if (way.journalAway) {
        std::filesystem::remove(journal);
        std::filesystem::rename(away, journal);
      }
    }
    std::vector<std::vector<std::uint8_t>> saved;
    for (const std::string& f : kFilebase) saved.push_back(bytesOf(dir.path() / f));

    Program next(dir.path(), "Enter", kDayAfter);
    EXPECT_EQ(next.run(), -1);
    EXPECT_EQ(next.text(1, 25, 24), "  Enter your choice ... ") << next.row(24);
    for (std::size_t i = 0; i < kFilebase.size(); ++i) {
      EXPECT_EQ(bytesOf(dir.path() / kFilebase[i]), saved[i]) << kFilebase[i];
    }
    EXPECT_NE(sessionsOf(dir.path()).find("unanswered/superseded"), std::string::npos)
        << sessionsOf(dir.path());
  }
}

// Killed after its save landed and before the journal heard of it: the filebase already holds
// the session's latest computation, and there is nothing to restore.
TEST_F(RecoveryTest, NothingIsOfferedWhenTheSaveLandedButTheEndWasNotJournaled) {
  {
    Program session(killed.path(), newMarketKeys() + periods(2) + " Esc y y", kPlayed);
    ASSERT_EQ(session.run(), 0);
  }
  testing::exec(killed.path() / kJournalFile,
                "UPDATE sessions SET ended_how = NULL, ended_at = NULL");
  const auto before = bytesOf(killed.path() / "BI0LG.DAT");
  Program next(killed.path(), "Enter", kNextDay);
  EXPECT_EQ(next.run(), -1);
  EXPECT_EQ(next.text(1, 25, 24), "  Enter your choice ... ") << next.row(24);
  EXPECT_EQ(bytesOf(killed.path() / "BI0LG.DAT"), before);
  EXPECT_EQ(sessionsOf(killed.path()), "unanswered/superseded ");
}

TEST_F(RecoveryTest, APeriodWhoseJournaledRecordsTheFilebaseWouldRefuseIsNotRestored) {
  const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>>
      edits = {
          {"a figure too large",
           [](const std::filesystem::path& db) { testing::setStoreCash(db, 2, 1, 1.7e38); }},
          {"records of the wrong size",
           [](const std::filesystem::path& db) {
             testing::exec(db,
                           "PRAGMA ignore_check_constraints = ON; UPDATE computations SET"
                           " store_records = x'00' WHERE computation = 2");
           }},
      };
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    TempDirectory dir;
    testing::writeEmptyFilebase(dir.path(), kInitialized);
    playAndKill(dir.path(), playedUntilPeriodEnd(newMarketKeys(), 2), kPlayed, SIGKILL);
    edit(dir.path() / kJournalFile);
    std::vector<std::vector<std::uint8_t>> before;
    for (const std::string& f : kFilebase) before.push_back(bytesOf(dir.path() / f));
    {
      Program restore(dir.path(), "Enter y", kNextDay);
      EXPECT_EQ(restore.run(), -1);
      EXPECT_EQ(restore.text(1, 25, 79),
                waiting(" Market area A: period 2 cannot be restored (damaged in the journal)."));
    }
    {
      // Said, then given up: asking again would not help.
      Program dismissed(dir.path(), "Enter y x", kNextDay);
      EXPECT_EQ(dismissed.run(), -1);
      EXPECT_EQ(dismissed.text(1, 25, 24), "  Enter your choice ... ");
    }
    for (std::size_t i = 0; i < kFilebase.size(); ++i) {
      EXPECT_EQ(bytesOf(dir.path() / kFilebase[i]), before[i]) << kFilebase[i];
    }
    EXPECT_EQ(sessionsOf(dir.path()), "unanswered/discarded ");
  }
}

}  // namespace
}  // namespace blax
