// A filebase in a folder that several accounts share: the lock works for an account that
// may not write the lock file, saves keep each file's mode, group and symbolic link, a file
// made read-only is not replaced, and the lock cannot be deleted away under a running game.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "filebase/filebase.h"
#include "records/market_state.h"
#include "tests/filebase/filebase_fixture.h"

namespace blax {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::snapshot;

constexpr unsigned kUsersGroup = 100;  // a group the saver belongs to besides its own
const char* const kFiles[] = {kSystemLogFile, kActivitySummaryFile, kStoreDetailFile, kHistoryFile,
                              kDecisionFile};

struct stat statOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

unsigned modeOf(const fs::path& p) { return statOf(p).st_mode & 07777; }

void setModes(const fs::path& dir, unsigned mode) {
  for (const char* f : kFiles) ASSERT_EQ(::chmod((dir / f).c_str(), mode), 0) << f;
}

void setGroups(const fs::path& dir, unsigned group) {
  for (const char* f : kFiles) ASSERT_EQ(::chown((dir / f).c_str(), 0, group), 0) << f;
}

const SaveTarget kSession{'B', 3, 4, true};

// Start-up (at 10 o'clock and `minute` minutes: each run later than the one before), area B
// loaded and changed in memory, then the save; the save's result.
SaveResult playAndSave(Filebase& fb, int minute = 0) {
  MarketState m;
  StartupResult r = fb.readSystemLog(m);
  if (!r.ok()) return {false, 0, "start-up: " + r.message};
  if (!fb.checkLogDate(m, {1993, 3, 4, 10, minute, 0}).ok()) return {false, 0, "date check"};
  fb.loadArea(m, 'B', 3);
  for (int s = 1; s <= 3; ++s) m.storeRecords[s].cash = Real6(777 + s);
  return fb.saveSession(m, kSession);
}

// Store 1 of area B (record 4) as the file holds it.
Real6 savedCash(const fs::path& detailFile) {
  const test::Bytes b = test::readBytes(detailFile);
  return StoreDetailRecord::decode(
             std::span<const std::uint8_t, StoreDetailRecord::kSize>(
                 b.data() + 4 * StoreDetailRecord::kSize, StoreDetailRecord::kSize))
      .cash;
}

class SharedFilebase : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeDistinctFilebase(dir.path());
    oldMask_ = ::umask(022);  // a saver whose umask would take the group's write access
  }
  void TearDown() override { ::umask(oldMask_); }
  ScratchDir dir;

 private:
  mode_t oldMask_ = 0;
};

TEST_F(SharedFilebase, SavedFilesKeepTheModeOfTheFilesTheyReplace) {
  int minute = 0;
  for (unsigned mode : {0664u, 0660u, 0640u, 0600u, 0666u}) {
    SCOPED_TRACE(mode);
    setModes(dir.path(), mode);
    Filebase fb(dir.path());
    SaveResult r = playAndSave(fb, ++minute);
    ASSERT_TRUE(r.ok) << r.message;
    for (const char* f : kFiles) EXPECT_EQ(modeOf(dir.path() / f), mode) << f;
  }
}

TEST_F(SharedFilebase, TheLockFileIsMadeWithTheModeAndGroupOfTheFilebasesFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another group needs root here";
  setModes(dir.path(), 0664);
  setGroups(dir.path(), kUsersGroup);
  Filebase fb(dir.path());
  ASSERT_TRUE(fb.lock().ok());
  const struct stat st = statOf(dir.path() / kLockFile);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(st.st_gid, kUsersGroup);
}

TEST_F(SharedFilebase, ASecondAccountOfTheGroupPlaysAndSavesKeepingModeAndGroup) {
  // The folder and its files belong to the group; the lock file was made by the first
  // account, writable by it alone.
  ASSERT_EQ(::chown(dir.path().c_str(), 0, kUsersGroup), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0775), 0);
  setModes(dir.path(), 0664);
  setGroups(dir.path(), kUsersGroup);
  {
    Filebase first(dir.path());
    ASSERT_TRUE(first.lock().ok());
  }
  ASSERT_EQ(::chmod((dir.path() / kLockFile).c_str(), 0644), 0);

  const int code = test::runAsNobody(
      [&] {
        Filebase fb(dir.path());
        SaveResult r = playAndSave(fb);
        if (!r.ok) std::fprintf(stderr, "as nobody: %s\n", r.message.c_str());
        return r.ok ? 0 : 1;
      },
      {test::kNobody, kUsersGroup});
  if (code == -1) GTEST_SKIP() << "not root: cannot run a part as the user nobody";
  ASSERT_EQ(code, 0) << "the second account could not play and save";
  EXPECT_EQ(savedCash(dir.path() / kStoreDetailFile), Real6(778));
  for (const char* f : kFiles) {
    SCOPED_TRACE(f);
    const struct stat st = statOf(dir.path() / f);
    EXPECT_EQ(st.st_uid, test::kNobody);
    EXPECT_EQ(st.st_gid, kUsersGroup) << "the saver's own group would lock the others out";
    EXPECT_EQ(st.st_mode & 07777, 0664u);
  }
  EXPECT_EQ(modeOf(dir.path() / kLockFile), 0644u);  // opened for reading, left as it was
}

TEST_F(SharedFilebase, AReadOnlyFileRefusesTheSaveNamingItAndChangesNothing) {
  int minute = 0;
  for (const char* f : kFiles) {
    SCOPED_TRACE(f);
    ASSERT_EQ(::chmod((dir.path() / f).c_str(), 0444), 0);
    const auto before = snapshot(dir.path());
    Filebase fb(dir.path());
    MarketState m;
    ASSERT_TRUE(fb.readSystemLog(m).ok() || ::geteuid() != 0);
    if (!fb.locked()) continue;  // an ordinary user is stopped at start-up by the log
    ASSERT_TRUE(fb.checkLogDate(m, {1993, 3, 4, 10, ++minute, 0}).ok());
    fb.loadArea(m, 'B', 3);
    m.storeRecords[1].cash = Real6(5);
    SaveResult r = fb.saveSession(m, kSession);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              std::string(" Not saved: ") + f + " is read-only. Make it writable, or answer N.");
    EXPECT_LE(r.message.size(), kMessageLineWidth);
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_EQ(modeOf(dir.path() / f), 0444u);

    // Made writable again, the same question answered Y saves.
    ASSERT_EQ(::chmod((dir.path() / f).c_str(), 0644), 0);
    SaveResult again = fb.saveSession(m, kSession);
    EXPECT_TRUE(again.ok) << again.message;
    EXPECT_EQ(savedCash(dir.path() / kStoreDetailFile), Real6(5));
  }
}

TEST_F(SharedFilebase, AFileForbiddenToTheSaverIsReadOnlyToo) {
  // Another account's file that its group may only read: the save may not replace it.
  setModes(dir.path(), 0644);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const auto before = snapshot(dir.path());
  const int code = test::runAsNobody([&] {
    Filebase fb(dir.path());
    MarketState m;
    // The log cannot be opened for writing: refused at start-up, before any play, with
    // the file's owner and mode and the way out.
    StartupResult r = fb.readSystemLog(m);
    return r.message == " BISYSLOG.DAT: permission denied (root, mode 644). Ask for group write."
               ? 0
               : 1;
  });
  if (code == -1) GTEST_SKIP() << "not root: cannot run a part as the user nobody";
  EXPECT_EQ(code, 0);
  ASSERT_EQ(::chmod((dir.path() / kSystemLogFile).c_str(), 0666), 0);
  const int saved = test::runAsNobody([&] {
    Filebase fb(dir.path());
    // Any other file of the filebase too: at start-up, not after a session that then
    // could not be saved.
    SaveResult r = playAndSave(fb);
    return r.message ==
                   "start-up:  BI0LG.DAT: permission denied (owner root, mode 644). Ask for group "
                   "write."
               ? 0
               : 1;
  });
  EXPECT_EQ(saved, 0);
  ASSERT_EQ(::chmod((dir.path() / kSystemLogFile).c_str(), 0644), 0);
  EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(SharedFilebase, ASymbolicLinkIsSavedThroughToItsTarget) {
  ScratchDir shared;
  // One link relative, one absolute; the targets in another folder, group-writable.
  for (const char* f : {kStoreDetailFile, kSystemLogFile}) {
    fs::rename(dir.path() / f, shared.path() / f);
    ASSERT_EQ(::chmod((shared.path() / f).c_str(), 0664), 0);
  }
  fs::create_symlink(fs::relative(shared.path() / kStoreDetailFile, dir.path()),
                     dir.path() / kStoreDetailFile);
  fs::create_symlink(shared.path() / kSystemLogFile, dir.path() / kSystemLogFile);

  Filebase fb(dir.path());
  SaveResult r = playAndSave(fb);
  ASSERT_TRUE(r.ok) << r.message;
  for (const char* f : {kStoreDetailFile, kSystemLogFile}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(fs::is_symlink(dir.path() / f));
    EXPECT_EQ(modeOf(shared.path() / f), 0664u);
  }
  EXPECT_EQ(savedCash(shared.path() / kStoreDetailFile), Real6(778));
  for (const auto& entry : fs::directory_iterator(shared.path())) {
    EXPECT_EQ(entry.path().extension(), ".DAT") << "left behind: " << entry.path();
  }
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().extension(), ".NEW") << "left behind: " << entry.path();
  }
}

TEST_F(SharedFilebase, ASaveThroughALinkKilledAtAnyStepIsFinishedOrDroppedWhole) {
  ScratchDir shared;
  fs::rename(dir.path() / kStoreDetailFile, shared.path() / kStoreDetailFile);
  fs::create_symlink(shared.path() / kStoreDetailFile, dir.path() / kStoreDetailFile);
  const test::Bytes before = test::readBytes(shared.path() / kStoreDetailFile);
  test::Bytes after;
  int saveOps = 0;
  {
    ScratchDir copy;
    fs::copy(dir.path(), copy.path(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    test::FaultyFileOps ops;
    Filebase fb(copy.path(), ops);
    ASSERT_TRUE(playAndSave(fb).ok);
    saveOps = ops.count;
    after = test::readBytes(shared.path() / kStoreDetailFile);
    test::writeBytes(shared.path() / kStoreDetailFile, before);
  }
  ASSERT_NE(before, after);
  int finished = 0, dropped = 0;
  for (int k = 0; k < saveOps; ++k) {
    SCOPED_TRACE(k);
    ScratchDir work;
    fs::copy(dir.path(), work.path(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    test::writeBytes(shared.path() / kStoreDetailFile, before);
    {
      test::FaultyFileOps ops;
      ops.mode = test::FaultyFileOps::Mode::kCrash;
      ops.failAt = k;
      Filebase fb(work.path(), ops);
      try {
        playAndSave(fb);
      } catch (const test::SimulatedCrash&) {
      }
    }
    Filebase next(work.path());
    ASSERT_TRUE(next.lock().ok());
    const test::Bytes now = test::readBytes(shared.path() / kStoreDetailFile);
    ASSERT_TRUE(now == before || now == after);
    (now == after ? finished : dropped)++;
    EXPECT_TRUE(fs::is_symlink(work.path() / kStoreDetailFile));
  }
  EXPECT_GT(finished, 0);
  EXPECT_GT(dropped, 0);
}

TEST_F(SharedFilebase, DeletingTheLockFileDoesNotLetASecondGameIn) {
  MarketState m;
  Filebase first(dir.path());
  ASSERT_TRUE(first.readSystemLog(m).ok());
  ASSERT_TRUE(fs::remove(dir.path() / kLockFile));
  Filebase second(dir.path());
  StartupResult r = second.readSystemLog(m);
  EXPECT_EQ(r.kind, StartupResult::Kind::kStop);
  EXPECT_EQ(r.message, kFilebaseInUseText);
  EXPECT_FALSE(second.locked());
}

}  // namespace
}  // namespace blax
