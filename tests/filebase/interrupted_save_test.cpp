// A save stopped at any step, by a failing operation or by the program being killed, must
// leave a filebase that the next start finds whole: the state before the save or after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "filebase/atomic_file_set.h"
#include "filebase/filebase.h"
#include "records/market_state.h"
#include "tests/filebase/filebase_fixture.h"

namespace blax {
namespace {

using test::FaultyFileOps;
using test::ScratchDir;
using test::snapshot;
using Files = std::map<std::string, test::Bytes>;

// Crash mode: after the "kill" nothing more reaches the disk.
class DeadAfterCrash : public FaultyFileOps {
 public:
  IoStatus readFile(const std::filesystem::path& p, test::Bytes& out, bool rw) override {
    return dead_ ? gone() : guard([&] { return FaultyFileOps::readFile(p, out, rw); });
  }
  IoStatus writeFileDurably(const std::filesystem::path& p,
                            std::span<const std::uint8_t> b) override {
    return dead_ ? gone() : guard([&] { return FaultyFileOps::writeFileDurably(p, b); });
  }
  IoStatus renameFile(const std::filesystem::path& a, const std::filesystem::path& b) override {
    return dead_ ? gone() : guard([&] { return FaultyFileOps::renameFile(a, b); });
  }
  IoStatus removeFile(const std::filesystem::path& p) override {
    return dead_ ? gone() : guard([&] { return FaultyFileOps::removeFile(p); });
  }
  IoStatus syncDirectory(const std::filesystem::path& d) override {
    return dead_ ? gone() : guard([&] { return FaultyFileOps::syncDirectory(d); });
  }
  IoStatus inspectFile(const std::filesystem::path& p, FileFacts& f) override {
    return dead_ ? gone() : guard([&] { return FaultyFileOps::inspectFile(p, f); });
  }
  IoStatus writeFileDurablyLike(const std::filesystem::path& p, std::span<const std::uint8_t> b,
                                const FileFacts& like) override {
    return dead_ ? gone() : guard([&] { return FaultyFileOps::writeFileDurablyLike(p, b, like); });
  }

 private:
  static IoStatus gone() { return IoStatus::failed(IoStep::kOpen, EIO); }
  template <class F>
  IoStatus guard(F f) {
    try {
      return f();
    } catch (const test::SimulatedCrash&) {
      dead_ = true;
      throw;
    }
  }
  bool dead_ = false;
};

const SaveTarget kSession = [] {
  SaveTarget s;
  s.areaLetter = 'B';
  s.storeCount = 3;
  s.currentPeriod = 4;
  s.continuingMarket = false;
  return s;
}();

// A session of play on area B: start-up, load, changes in memory.
void play(Filebase& fb, MarketState& m) {
  ASSERT_TRUE(fb.readSystemLog(m).ok());
  ASSERT_TRUE(fb.checkLogDate(m, {1993, 3, 4, 10, 0, 0}).ok());
  ASSERT_TRUE(fb.readFactors(m).ok());
  ASSERT_TRUE(fb.readActivitySummaries(m).ok());
  fb.loadArea(m, 'B', 3);
  for (int s = 1; s <= 3; ++s) {
    m.storeRecords[s].cash = Real6(777 + s);
    m.workingDecisions[s].borrow = Real6(55 + s);
    m.activitySummaries[4 + s].periodsFinished = 3;
  }
  m.historyRecords[1].marketTotalSales = Real6(123456);
}

Files filebaseFiles(const Files& all) {
  Files five;
  for (const char* name :
       {kSystemLogFile, kActivitySummaryFile, kStoreDetailFile, kHistoryFile, kDecisionFile}) {
    auto it = all.find(name);
    if (it != all.end()) five.insert(*it);
  }
  return five;
}

struct Expected {
  Files before, after;
  int opsBeforeSave = 0, saveOps = 0;
};

Expected expectedStates() {
  ScratchDir dir;
  test::writeDistinctFilebase(dir.path());
  Expected e;
  e.before = snapshot(dir.path());
  FaultyFileOps ops;
  Filebase fb(dir.path(), ops);
  MarketState m;
  play(fb, m);
  e.opsBeforeSave = ops.count;
  EXPECT_TRUE(fb.saveSession(m, kSession).ok);
  e.saveOps = ops.count - e.opsBeforeSave;
  e.after = snapshot(dir.path());
  return e;
}

// Whole, with no temporaries or marker left, and either the old or the new filebase.
enum class State { kBefore, kAfter, kBroken };
State stateOf(const std::filesystem::path& dir, const Expected& e) {
  Files now = snapshot(dir);
  if (now == e.before) return State::kBefore;
  if (now == e.after) return State::kAfter;
  return State::kBroken;
}

TEST(InterruptedSave, FailureBeforeTheCommitPointIsReportedAfterItTheSaveLands) {
  const Expected e = expectedStates();
  ASSERT_NE(filebaseFiles(e.before), filebaseFiles(e.after));
  ASSERT_GT(e.saveOps, 10);
  int reported = 0, firstLanded = -1;
  for (int k = 0; k < e.saveOps; ++k) {
    SCOPED_TRACE("failing operation " + std::to_string(k));
    for (bool retry : {true, false}) {
      ScratchDir dir;
      test::writeDistinctFilebase(dir.path());
      {
        FaultyFileOps ops;
        Filebase fb(dir.path(), ops);
        MarketState m;
        play(fb, m);
        ops.failAt = ops.count + k;
        SaveResult r = fb.saveSession(m, kSession);
        if (r.ok) {
          // Either a step whose failure does no harm (dropping a stray temporary), or one
          // after the commit point, which is tried again: the save is whole and says nothing.
          EXPECT_TRUE(r.message.empty()) << r.message;
          EXPECT_EQ(stateOf(dir.path(), e), State::kAfter);
          if (k > 6 && firstLanded < 0) firstLanded = k;
          continue;
        }
        EXPECT_LT(firstLanded, 0) << "a failure reported after the commit point";
        ++reported;
        EXPECT_EQ(r.errorCode, ENOSPC);
        EXPECT_NE(r.message.find("No space left on device"), std::string::npos) << r.message;
        EXPECT_EQ(stateOf(dir.path(), e), State::kBefore) << r.message;
        if (retry) {
          // The user frees space and answers Y again.
          SaveResult again = fb.saveSession(m, kSession);
          ASSERT_TRUE(again.ok) << again.message;
          EXPECT_EQ(stateOf(dir.path(), e), State::kAfter);
        }
      }
      // The next start (the user answered N after the failure) finds a whole filebase.
      Filebase next(dir.path());
      ASSERT_TRUE(next.lock().ok());
      EXPECT_NE(stateOf(dir.path(), e), State::kBroken);
    }
  }
  // Every read, inspection and write before the commit point is among the failures
  // reported; the renames, syncs and the marker's removal after it all land.
  EXPECT_GE(reported, 2 * 15);
  EXPECT_GE(e.saveOps - firstLanded, 8);
}

// A disk that fails for good from some step on: before the commit point the save is
// refused and the next start finds the old filebase; after it the save counts as done, the
// message says that the next start finishes it, and the next start does.
TEST(InterruptedSave, FailingForGoodAfterTheCommitPointIsSavedAndFinishedAtTheNextStart) {
  const Expected e = expectedStates();
  int refused = 0, finishedLater = 0, unsettled = 0;
  for (int k = 0; k < e.saveOps; ++k) {
    SCOPED_TRACE("failing from operation " + std::to_string(k));
    ScratchDir dir;
    test::writeDistinctFilebase(dir.path());
    SaveResult r;
    {
      FaultyFileOps ops;
      Filebase fb(dir.path(), ops);
      MarketState m;
      play(fb, m);
      ops.failAt = ops.count + k;
      ops.persistent = true;
      ops.failCode = EIO;
      r = fb.saveSession(m, kSession);
    }
    EXPECT_LE(r.message.size(), kMessageLineWidth) << r.message;
    if (r.ok && r.message.empty()) {
      EXPECT_EQ(stateOf(dir.path(), e), State::kAfter);  // only the harmless last sync
    } else if (r.ok) {
      ++finishedLater;
      EXPECT_EQ(r.message.rfind(" Saved; finished at next start (", 0), 0u) << r.message;
      EXPECT_NE(r.message.find("error 5, Input/output error"), std::string::npos) << r.message;
      EXPECT_EQ(r.message.find("fail"), std::string::npos) << r.message;
    } else if (r.message.rfind(" Save unsure; ", 0) == 0) {
      // The marker's write failed and so did its removal: whichever the disk holds, the
      // next start settles it.
      ++unsettled;
      EXPECT_NE(r.message.find("(BICOMMIT.MRK: error 5, "), std::string::npos) << r.message;
      Filebase next(dir.path());
      ASSERT_TRUE(next.lock().ok());
      EXPECT_NE(stateOf(dir.path(), e), State::kBroken) << r.message;
      continue;
    } else {
      ++refused;
      EXPECT_EQ(r.message.rfind(" Save failed on ", 0), 0u) << r.message;
    }
    Filebase next(dir.path());
    ASSERT_TRUE(next.lock().ok());
    EXPECT_EQ(stateOf(dir.path(), e), r.ok ? State::kAfter : State::kBefore) << r.message;
  }
  EXPECT_GT(refused, 10);
  EXPECT_GE(finishedLater, 7);
  EXPECT_EQ(unsettled, 1);
}

// The marker reaches the disk whole although its write reports a failure, and it cannot be
// removed: the save is not called failed, since the next start installs it.
class MarkerWrittenButReportedLost : public FaultyFileOps {
 public:
  IoStatus writeFileDurably(const std::filesystem::path& p,
                            std::span<const std::uint8_t> b) override {
    IoStatus s = FaultyFileOps::writeFileDurably(p, b);
    if (s.ok() && p.filename() == kCommitMarkerFile) return IoStatus::failed(IoStep::kWrite, EIO);
    return s;
  }
  IoStatus removeFile(const std::filesystem::path& p) override {
    if (p.filename() == kCommitMarkerFile) return IoStatus::failed(IoStep::kRemove, EIO);
    return FaultyFileOps::removeFile(p);
  }
};

TEST(InterruptedSave, AMarkerThatMayBeOnTheDiskIsNeitherSavedNorFailed) {
  const Expected e = expectedStates();
  ScratchDir dir;
  test::writeDistinctFilebase(dir.path());
  SaveResult r;
  {
    MarkerWrittenButReportedLost ops;
    Filebase fb(dir.path(), ops);
    MarketState m;
    play(fb, m);
    r = fb.saveSession(m, kSession);
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message.rfind(" Save unsure; next start settles it (BICOMMIT.MRK: error 5, ", 0), 0u)
      << r.message;
  EXPECT_LE(r.message.size(), kMessageLineWidth) << r.message;
  EXPECT_EQ(r.message.find("fail"), std::string::npos) << r.message;
  Filebase next(dir.path());
  ASSERT_TRUE(next.lock().ok());
  EXPECT_EQ(stateOf(dir.path(), e), State::kAfter);
}

TEST(InterruptedSave, KilledAtEveryStepTheNextStartFindsTheLastWholeSave) {
  const Expected e = expectedStates();
  int endedBefore = 0, endedAfter = 0;
  for (int k = 0; k < e.saveOps; ++k) {
    SCOPED_TRACE("killed at operation " + std::to_string(k));
    // The start after the kill may itself be killed during its recovery (j), any number of
    // operations in; a last clean start must still find a whole filebase.
    for (int j = -1; j < 14; ++j) {
      SCOPED_TRACE("second kill at recovery operation " + std::to_string(j));
      ScratchDir dir;
      test::writeDistinctFilebase(dir.path());
      {
        DeadAfterCrash ops;
        ops.mode = FaultyFileOps::Mode::kCrash;
        Filebase fb(dir.path(), ops);
        MarketState m;
        play(fb, m);
        ops.failAt = ops.count + k;
        EXPECT_THROW(fb.saveSession(m, kSession), test::SimulatedCrash);
      }
      if (j >= 0) {
        DeadAfterCrash ops;
        ops.mode = FaultyFileOps::Mode::kCrash;
        ops.failAt = j;
        Filebase fb(dir.path(), ops);
        try {
          fb.lock();
        } catch (const test::SimulatedCrash&) {
        }
      }
      Filebase next(dir.path());
      ASSERT_TRUE(next.lock().ok());
      State s = stateOf(dir.path(), e);
      ASSERT_NE(s, State::kBroken);
      if (j < 0) (s == State::kBefore ? endedBefore : endedAfter)++;
    }
  }
  // Kills before the commit point fall back, kills after it complete the save.
  EXPECT_GT(endedBefore, 0);
  EXPECT_GT(endedAfter, 0);
}

TEST(InterruptedSave, StrayTemporariesWithoutMarkerAreDropped) {
  ScratchDir dir;
  test::writeDistinctFilebase(dir.path());
  Files before = snapshot(dir.path());
  test::writeBytes(dir.path() / "BI0DR.NEW", test::Bytes(100, 1));
  test::writeBytes(dir.path() / "BISYSLOG.NEW", test::Bytes(23, 2));
  // A marker cut short before its end line never reached the commit point.
  test::writeBytes(dir.path() / "BICOMMIT.MRK", test::Bytes{'B', 'I', '0', 'D', 'R'});
  Filebase fb(dir.path());
  ASSERT_TRUE(fb.lock().ok());
  EXPECT_EQ(snapshot(dir.path()), before);
}

// Only a marker that ends with its end line reached the commit point: one whose end line is
// followed by anything was torn or appended to, and the old files stay.
TEST(InterruptedSave, AMarkerWithAnythingAfterItsEndKeepsTheOldFiles) {
  for (const std::string& tail :
       std::vector<std::string>{"X", "\n", "END\n", "BI0DR.DAT\nEND\n", std::string(1, '\0')}) {
    SCOPED_TRACE(::testing::PrintToString(tail));
    ScratchDir dir;
    test::writeDistinctFilebase(dir.path());
    Files before = snapshot(dir.path());
    test::writeBytes(dir.path() / "BI0DR.NEW", test::Bytes(100, 1));
    const std::string marker = "BI0DR.DAT\nEND\n" + tail;
    test::writeBytes(dir.path() / "BICOMMIT.MRK", test::Bytes(marker.begin(), marker.end()));
    Filebase fb(dir.path());
    ASSERT_TRUE(fb.lock().ok());
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

TEST(InterruptedSave, MarkerNamesOnlyTheFilebasesOwnFiles) {
  ScratchDir dir;
  test::writeDistinctFilebase(dir.path());
  Files before = snapshot(dir.path());
  test::writeBytes(dir.path() / "BIFACTRS.NEW", test::Bytes(6, 9));
  std::string marker = "BIFACTRS.DAT\n../escape\nEND\n";
  test::writeBytes(dir.path() / "BICOMMIT.MRK", test::Bytes(marker.begin(), marker.end()));
  Filebase fb(dir.path());
  ASSERT_TRUE(fb.lock().ok());
  Files after = snapshot(dir.path());
  EXPECT_EQ(after["BIFACTRS.DAT"], before["BIFACTRS.DAT"]);
  EXPECT_EQ(after.count("BICOMMIT.MRK"), 0u);
}

// What each operation that changes the disk did, in order, by file name: "write" is a file
// written and synced (the only way FileOps writes), "sync" the folder's entries made durable.
class RecordingFileOps : public FaultyFileOps {
 public:
  IoStatus writeFileDurably(const std::filesystem::path& p,
                            std::span<const std::uint8_t> b) override {
    log.push_back("write " + p.filename().string());
    return FaultyFileOps::writeFileDurably(p, b);
  }
  IoStatus writeFileDurablyLike(const std::filesystem::path& p, std::span<const std::uint8_t> b,
                                const FileFacts& like) override {
    log.push_back("write " + p.filename().string());
    return FaultyFileOps::writeFileDurablyLike(p, b, like);
  }
  IoStatus renameFile(const std::filesystem::path& a, const std::filesystem::path& b) override {
    log.push_back("rename " + a.filename().string() + " " + b.filename().string());
    return FaultyFileOps::renameFile(a, b);
  }
  IoStatus removeFile(const std::filesystem::path& p) override {
    log.push_back("remove " + p.filename().string());
    return FaultyFileOps::removeFile(p);
  }
  IoStatus syncDirectory(const std::filesystem::path& d) override {
    log.push_back("sync folder");
    return FaultyFileOps::syncDirectory(d);
  }
  std::vector<std::string> log;
};

// A crash stops the program but keeps every operation it finished; a power cut keeps only
// what was synced. So each step must be durable before the next one relies on it: the new
// files before the marker that names them, the marker before the first file is replaced,
// the replaced files before the marker goes.
TEST(InterruptedSave, EachStepIsDurableBeforeTheNextReliesOnIt) {
  ScratchDir dir;
  test::writeDistinctFilebase(dir.path());
  RecordingFileOps ops;
  Filebase fb(dir.path(), ops);
  MarketState m;
  play(fb, m);
  ops.log.clear();
  ASSERT_TRUE(fb.saveSession(m, kSession).ok);

  // Before its first write the save only reads and clears stray temporaries.
  const auto firstWrite = std::find_if(ops.log.begin(), ops.log.end(), [](const std::string& op) {
    return op.rfind("write ", 0) == 0;
  });
  const std::vector<std::string> written(firstWrite, ops.log.end());
  const std::vector<std::string> expected = {
      "write BISYSLOG.NEW",  // the new files, each synced
      "write BI0LG.NEW",
      "write BI0DR.NEW",
      "write BI0SD.NEW",
      "write BI0LD.NEW",
      "sync folder",         // their names
      "write BICOMMIT.MRK",  // the commit point, synced
      "sync folder",         // its name, before any file is replaced
      "rename BISYSLOG.NEW BISYSLOG.DAT",
      "rename BI0LG.NEW BI0LG.DAT",
      "rename BI0DR.NEW BI0DR.DAT",
      "rename BI0SD.NEW BI0SD.DAT",
      "rename BI0LD.NEW BI0LD.DAT",
      "sync folder",  // the replaced files, before the marker goes
      "remove BICOMMIT.MRK",
      "sync folder",
  };
  EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace blax
