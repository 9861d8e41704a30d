// The journal in a class folder: in a folder shared with a group the journal and its log and
// index are the group's to read and write whatever the umask; on a file server's mount
// (statfs says so, here through a preloaded shim) it keeps a rollback journal and says so.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "journal/journal.h"
#include "rules/simulated_market.h"
#include "tests/game/game_fixture.h"
#include "tests/journal/sql_reads.h"

namespace blax {
namespace {

using testing::one;
using testing::TempDirectory;

struct SharedJournalTest : ::testing::Test {
  void SetUp() override {
    if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
  }
  // A journal with a market and a period end in it, the journal still open.
  std::unique_ptr<MarketJournal> play(const std::filesystem::path& dir, JournalOpening& o) {
    auto j = MarketJournal::open(dir, o);
    if (j) {
      SimulatedMarket s = startSimulatedMarket(testing::shippedFactors(), 2, j.get());
      playPeriod(s, j.get());
    }
    return j;
  }
};

TEST_F(SharedJournalTest, InASharedFolderTheJournalIsTheGroupsWhateverTheUmask) {
  struct Folder {
    const char* what;
    mode_t mode;
    bool shared;
  };
  for (const Folder& f : {Folder{"setgid", 02755, true}, Folder{"group-writable", 0775, true},
                          Folder{"private", 0755, false}}) {
    SCOPED_TRACE(f.what);
    TempDirectory dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), f.mode), 0);
    const mode_t oldMask = ::umask(022);
    JournalOpening o;
    auto journal = play(dir.path(), o);
    ::umask(oldMask);
    ASSERT_NE(journal, nullptr) << o.message;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::path file = dir.path() / kJournalFile;
      file += suffix;
      struct stat st {};
      ASSERT_EQ(::lstat(file.c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 0777, f.shared ? 0664u : 0644u) << file;
    }
  }
}

TEST_F(SharedJournalTest, ALinkInThePlaceOfTheJournalIsNotFollowed) {
  TempDirectory dir, elsewhere;
  const auto target = elsewhere.path() / "notes";
  testing::writeFileBytes(target, {'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink(target, dir.path() / kJournalFile);
  JournalOpening o;
  EXPECT_EQ(MarketJournal::open(dir.path(), o), nullptr);
  EXPECT_EQ(o.message, " The journal BIJOURNL.DB is a link: it is not used. Play goes on ...");
  EXPECT_EQ(testing::fileBytes(target), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / kJournalFile));
}

// Run by the test below in a child process with the shim preloaded, and only there.
TEST_F(SharedJournalTest, OnANetworkDiskInTheShimsChild) {
  const char* under = std::getenv("BLAX_NETWORK_UNDER");
  if (under == nullptr) GTEST_SKIP() << "runs only in the child of the test below";
  const std::filesystem::path dir(under);
  JournalOpening o;
  auto journal = play(dir, o);
  ASSERT_NE(journal, nullptr) << o.message;
  EXPECT_EQ(o.kind, JournalOpening::Kind::kCreated);
  EXPECT_EQ(o.message, " The journal BIJOURNL.DB is on a network disk (nfs): rollback journal.");
  EXPECT_LE(o.message.size(), 76u);
  EXPECT_EQ(one(dir / kJournalFile, "PRAGMA journal_mode"), "delete");
  EXPECT_EQ(one(dir / kJournalFile, "PRAGMA synchronous"), "2");  // FULL, of this connection
  EXPECT_FALSE(std::filesystem::exists(dir / "BIJOURNL.DB-wal"));
  EXPECT_FALSE(std::filesystem::exists(dir / "BIJOURNL.DB-shm"));
  journal.reset();
  // A second program on the same mount reads what the first wrote, and opening again says the
  // mode again.
  auto again = MarketJournal::open(dir, o);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(o.kind, JournalOpening::Kind::kOpened);
  EXPECT_NE(o.message.find("network disk"), std::string::npos);
  EXPECT_EQ(one(dir / kJournalFile, "SELECT count(*) FROM computations"), "2");
}

TEST_F(SharedJournalTest, OnANetworkDiskTheJournalKeepsARollbackJournal) {
  TempDirectory network, local;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("LD_PRELOAD", BLAX_STATFS_SHIM, 1);
    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    ::setenv("BLAX_NETWORK_UNDER", network.path().c_str(), 1);
    const std::string filter = "--gtest_filter=SharedJournalTest.OnANetworkDiskInTheShimsChild";
    ::execl("/proc/self/exe", "journal_test", filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's test failed: see its output above";
  EXPECT_TRUE(std::filesystem::exists(network.path() / kJournalFile)) << "the child ran no test";
  // Another process finds the journal in the mode the first left it in, with its rows.
  EXPECT_EQ(one(network.path() / kJournalFile, "PRAGMA journal_mode"), "delete");
  EXPECT_EQ(one(network.path() / kJournalFile, "SELECT count(*) FROM computations"), "2");

  // On a local disk: the write-ahead log, and nothing said.
  JournalOpening o;
  auto journal = play(local.path(), o);
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(o.message, "");
  EXPECT_EQ(one(local.path() / kJournalFile, "PRAGMA journal_mode"), "wal");
}

#ifdef BLAX_PREAD_SHIM
// Run by the test below with the read shim preloaded: the game's opening of the journal.
TEST_F(SharedJournalTest, AFailedReadInTheShimsChild) {
  const char* folder = std::getenv("BLAX_JOURNAL_FOLDER");
  if (folder == nullptr) GTEST_SKIP() << "runs only in the child of the test below";
  JournalOpening o;
  auto journal = MarketJournal::open(folder, o);
  EXPECT_NE(o.kind, JournalOpening::Kind::kMovedAside) << o.message;
  if (o.kind == JournalOpening::Kind::kUnavailable) {
    EXPECT_EQ(o.message, " The journal BIJOURNL.DB cannot be used (I/O error). Play goes on ...");
    std::exit(3);  // tells the parent that this read mattered
  }
}

// A read of the real disk that fails once (EIO from pread, which SQLite may call a damaged
// file) leaves the journal where it is.
TEST_F(SharedJournalTest, AReadTheDiskFailsOnceLeavesTheJournalWhereItIs) {
  TempDirectory dir;
  {
    JournalOpening o;
    auto j = play(dir.path(), o);
    ASSERT_NE(j, nullptr);
  }
  int unavailable = 0;
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE("read " + std::to_string(n) + " fails");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("LD_PRELOAD", BLAX_PREAD_SHIM, 1);
      ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
      ::setenv("BLAX_FAIL_READ", std::to_string(n).c_str(), 1);
      ::setenv("BLAX_JOURNAL_FOLDER", dir.path().c_str(), 1);
      ::execl("/proc/self/exe", "journal_test",
              "--gtest_filter=SharedJournalTest.AFailedReadInTheShimsChild",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3)
        << "the child's test failed: see its output above";
    unavailable += WEXITSTATUS(status) == 3 ? 1 : 0;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "BIJOURNL.DB.bad"));
  }
  EXPECT_GT(unavailable, 0) << "no read that the opening needs was made to fail";
  JournalOpening o;
  auto journal = MarketJournal::open(dir.path(), o);
  EXPECT_EQ(o.kind, JournalOpening::Kind::kOpened);
  journal.reset();
  EXPECT_EQ(one(dir.path() / kJournalFile, "SELECT count(*) FROM computations"), "2");
}
#endif

}  // namespace
}  // namespace blax
