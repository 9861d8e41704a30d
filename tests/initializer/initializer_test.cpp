/*
 * Runs the filebase initializer against a scripted headless PC and checks both the screen it
 * leaves and the bytes in a scratch directory. The expected files are built here by hand from
 * fixed offsets, so the record code under test is compared with an independent image. Each screen
 * test gives a Filebase and a key script to ScreenRun, whose go returns the exit code or -1 when
 * the program still waits for a key. The later tests start from an existing filebase and check
 * what survives a failed write, a failure after the commit point, a lock held elsewhere or a
 * directory in a file's place.
 */
#include "initializer/initializer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "filebase/filebase.h"
#include "initializer/initial_records.h"
#include "platform/headless.h"
#include "records/fatal_error.h"
#include "tests/filebase/filebase_fixture.h"
#include "tests/support/golden_screen.h"

namespace blax {
namespace {

using test::Bytes;
using test::ScratchDir;
using test::snapshot;
using Files = std::map<std::string, Bytes>;

// The files of an empty filebase, written from the layout tables byte by byte.
void putText(Bytes& b, std::size_t offset, const std::string& text) {
  // A text field is a length byte followed by its characters, so " 90507" at offset 7 puts 6 in
  // byte 7 and fills bytes 8 to 13. The caller must leave size + 1 bytes free at the offset, as
  // nothing is checked here.
  b[offset] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) b[offset + 1 + i] = std::uint8_t(text[i]);
}

// Builds each record zeroed and then sets only the bytes that differ, so an unexpected nonzero
// byte in the real files shows up as a mismatch. The date and time are stored only in the log
// file.
Files expectedFilebase(const std::string& date, const std::string& time) {
  Files f;
  Bytes log(23, 0);
  putText(log, 0, date);
  putText(log, 7, time);
  log[14] = 'A';
  putText(log, 15, "A00");
  putText(log, 19, "A00");
  f["BISYSLOG.DAT"] = log;

  Bytes lg, dr, ld, sd;
  // Three files share this loop because each has 28 records, four to an area. For i = 12 the area
  // is 'A' + 3 = 'D', the slot is 1 and the record number is 13.
  for (int i = 0; i < 28; ++i) {
    auto area = std::uint8_t('A' + i / 4);
    auto slot = std::uint8_t(i % 4 + 1);
    Bytes a(59, 0);
    a[0] = area;
    a[4] = slot;
    putText(a, 5, "000000");
    putText(a, 12, "0000");
    putText(a, 23, " ");
    putText(a, 40, " ");
    a[45] = 'N';
    a[46] = 'N';
    putText(a, 47, "000000");
    putText(a, 54, "0000");
    lg.insert(lg.end(), a.begin(), a.end());
    Bytes d(716, 0);
    d[0] = std::uint8_t(i + 1);
    d[1] = area;
    d[3] = slot;
    dr.insert(dr.end(), d.begin(), d.end());
    Bytes r(84, 0);
    r[0] = std::uint8_t(i + 1);
    r[1] = area;
    r[3] = slot;
    ld.insert(ld.end(), r.begin(), r.end());
  }
  // This file has six records to an area instead of four, so i = 6 is the first record of area B,
  // with number 7.
  for (int i = 0; i < 42; ++i) {
    Bytes h(189, 0);
    h[0] = std::uint8_t(i + 1);
    h[1] = std::uint8_t('A' + i / 6);
    sd.insert(sd.end(), h.begin(), h.end());
  }
  f["BI0LG.DAT"] = lg;
  f["BI0DR.DAT"] = dr;
  f["BI0SD.DAT"] = sd;
  f["BI0LD.DAT"] = ld;
  return f;
}

TEST(InitialRecords, MatchTheLayoutTablesByteForByte) {
  // Initialized at 9:05:07 on 3 March 1993: the hour with a blank, the seconds with a "0".
  auto files = initialFilebase(makeStartupStamp({1993, 3, 3, 9, 5, 7}, SecondsPadding::kZero));
  Files expected = expectedFilebase("930303", " 90507");
  // The sizes follow the order of the returned files and come from count times record length: 28 *
  // 59 = 1652, 28 * 716 = 20048, 42 * 189 = 7938 and 28 * 84 = 2352.
  const std::size_t sizes[] = {23, 1652, 20048, 7938, 2352};
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    EXPECT_EQ(files[i].bytes.size(), sizes[i]);
    EXPECT_EQ(files[i].bytes, expected[files[i].name]);
  }
  // Record 13 of the detail file is area D, store 1.
  EXPECT_EQ(files[2].bytes[12 * 716], 13);
  EXPECT_EQ(files[2].bytes[12 * 716 + 1], 'D');
  EXPECT_EQ(files[2].bytes[12 * 716 + 3], 1);
}

struct ScreenRun {
  explicit ScreenRun(std::string_view script, bool monochrome = false) : hp(script) {
    hp.screen().setMonochromeAdapter(monochrome);
  }
  // Runs until the program ends (returns its exit code) or waits for a key the script does
  // not have (returns -1, the screen as the user sees it while waiting).
  int go(Filebase& fb) {
    // Running out of scripted keys is the normal end for a test that looks at a waiting screen.
    // Other exceptions, such as FatalError, pass through to the test.
    try {
      return runInitializer(hp.pc(), fb);
    } catch (const ScriptExhausted&) {
      return -1;
    }
  }
  std::string text(int x, int y, int n) const { return hp.text(x, y, n); }
  std::uint8_t attr(int x, int y) const { return hp.attrAt(x, y); }
  bool attrs(int x, int y, int n, std::uint8_t a) const {
    for (int i = 0; i < n; ++i)
      if (hp.attrAt(x + i, y) != a) return false;
    return true;
  }
  HeadlessPc hp;
};

// The adapter changes only the colour of "Finished", so the caller passes it: 113 on the colour
// screen, 15 on the monochrome one. The 38 characters from column 2 split into 26 of date and time
// and 12 of "Finished", which is why the second attribute check starts at column 28.
void expectFinishingLine(const ScreenRun& r, std::uint8_t finishedAttr) {
  EXPECT_EQ(r.text(2, 22, 38),
            std::string("1993/Mar/03 ") + "  " + " 9:05:07    " + "  Finished  ");
  EXPECT_TRUE(r.attrs(2, 22, 26, 7));
  EXPECT_TRUE(r.attrs(28, 22, 12, finishedAttr));
  EXPECT_EQ(r.text(1, 25, 80), " Press ANY KEY to  E X I T" + std::string(50, ' ') + "*** ");
  EXPECT_TRUE(r.attrs(1, 25, 80, 79));
}

TEST(InitializerScreens, StartScreenIgnoresEveryKeyButEnterAndEscape) {
  ScratchDir dir;
  Filebase fb(dir.path());
  // None of these keys may start the work or leave the screen, so the script runs dry and the
  // directory must still be empty.
  ScreenRun r("a F1 Space Up x End");
  EXPECT_EQ(r.go(fb), -1);
  EXPECT_TRUE(matchesGoldenScreen(r.hp.screen(), "tests/initializer/golden/blaxinit_start.txt"));
  EXPECT_FALSE(r.hp.screen().cursorVisible());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(InitializerScreens, EscapeCreatesNothingButStillFinishes) {
  ScratchDir dir;
  Filebase fb(dir.path());
  ScreenRun r("Esc");
  EXPECT_EQ(r.go(fb), -1);
  // The finishing line appears after Escape too, so it is no proof that files were made; the empty
  // directory is checked separately.
  expectFinishingLine(r, 113);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(InitializerScreens, EnterCreatesTheFilesWithACheckMarkEach) {
  ScratchDir dir;
  Filebase fb(dir.path());
  ScreenRun r("Enter");
  EXPECT_EQ(r.go(fb), -1);
  EXPECT_TRUE(matchesGoldenScreen(r.hp.screen(), "tests/initializer/golden/blaxinit.txt"));

  Files expected = expectedFilebase("930303", " 90507");
  EXPECT_EQ(snapshot(dir.path()), expected);  // and no temporaries left behind
}

TEST(InitializerScreens, MonochromeHeaderFinishedAndCursor) {
  ScratchDir dir;
  Filebase fb(dir.path());
  ScreenRun r("Enter", true);
  EXPECT_EQ(r.go(fb), -1);
  std::string bar(1, '\xB3');
  EXPECT_EQ(r.text(1, 1, 80), " BLAX INC." + bar + std::string(15, ' ') + bar +
                                  std::string(12, ' ') + bar + std::string(12, ' ') + bar +
                                  std::string(13, ' ') + "SETUP FILEBASE");
  EXPECT_TRUE(r.attrs(1, 1, 80, 1));
  EXPECT_EQ(r.text(2, 2, 78), std::string(78, ' '));
  expectFinishingLine(r, 15);

  ScratchDir dir2;
  Filebase fb2(dir2.path());
  // The first run stops while waiting for a key, so the cursor given back at exit needs a second
  // run with one more key. Its own directory keeps it independent of the first run's files.
  ScreenRun done("Enter Space", true);
  EXPECT_EQ(done.go(fb2), 0);
  EXPECT_EQ(done.hp.screen().cursorStart(), 11);
  EXPECT_EQ(done.hp.screen().cursorEnd(), 12);
}

TEST(InitializerScreens, AnyKeyEndsWithAClearScreenAndTheCursorBack) {
  ScratchDir dir;
  Filebase fb(dir.path());
  ScreenRun r("Enter x");
  EXPECT_EQ(r.go(fb), 0);
  for (int y = 1; y <= 25; ++y) {
    EXPECT_EQ(r.text(1, y, 80), std::string(80, ' ')) << y;
    EXPECT_TRUE(r.attrs(1, y, 80, 7)) << y;
  }
  EXPECT_EQ(r.hp.screen().cursorStart(), 6);
  EXPECT_EQ(r.hp.screen().cursorEnd(), 7);
  EXPECT_EQ(r.hp.screen().textAttribute(), 7);
}

TEST(Initializer, ReplacesAnExistingFilebaseAndLeavesTheFactorFile) {
  ScratchDir dir;
  test::writeDistinctFilebase(dir.path());
  // Read before the run, so that the comparison below shows the factor file unchanged while the
  // other files are replaced.
  Bytes factors = test::readBytes(dir.path() / kFactorFile);
  Filebase fb(dir.path());
  ScreenRun r("Enter Enter");
  EXPECT_EQ(r.go(fb), 0);
  Files expected = expectedFilebase("930303", " 90507");
  expected["BIFACTRS.DAT"] = factors;
  EXPECT_EQ(snapshot(dir.path()), expected);
}

TEST(Initializer, WriteFailureStopsWithTheOsErrorAndKeepsTheOldFilebase) {
  // Writes: one per file.
  for (int file = 0; file < 5; ++file) {
    SCOPED_TRACE(file);
    ScratchDir dir;
    test::writeDistinctFilebase(dir.path());
    Files before = snapshot(dir.path());
    test::FaultyFileOps ops;
    ops.countOnly = IoStep::kWrite;
    // With only writes counted, from zero, failAt = 2 lets two files be written and fails the
    // third.
    ops.failAt = file;
    Filebase fb(dir.path(), ops);
    ScreenRun r("Enter");
    try {
      r.go(fb);
      FAIL() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.code(), ENOSPC);
      EXPECT_NE(std::string(e.what()).find(initialFilebase({})[file].name), std::string::npos)
          << e.what();
    }
    for (int row = 0; row < 5; ++row) {
      // Character 251 is the check mark, and a file gets it only once its write has succeeded.
      // With file = 2, rows 16 and 17 have one and rows 18 to 20 do not.
      EXPECT_EQ(r.hp.charAt(36, 16 + row) == 251, row < file) << row;
    }
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// Past the commit marker the new filebase is made: a step that then fails for good is no
// run-time error but a message that the next start finishes it, and the next start does.
TEST(Initializer, FailingForGoodAfterTheCommitPointStillMakesTheFilebase) {
  // Operations: recovery at the lock (one read, five removals), one inspection and one
  // write per file, the folder's sync, the marker; then the steps after the commit point.
  constexpr int kMarkerWritten = 6 + 10 + 1 + 1;
  Files expected = expectedFilebase("930303", " 90507");
  // Operations count from zero, so 0 to 17 run up to and including the marker and k = 18 is the
  // first one after it. The loop fails each of the nine steps from 18 to 26 in turn.
  for (int k = kMarkerWritten; k < kMarkerWritten + 9; ++k) {
    SCOPED_TRACE(k);
    ScratchDir dir;
    {
      // This block ends the failing Filebase before the next one locks the same directory.
      test::FaultyFileOps ops;
      ops.failAt = k;
      // The fault stays on from step k, so trying again cannot get past it.
      ops.persistent = true;
      ops.failCode = EIO;
      Filebase fb(dir.path(), ops);
      ScreenRun r("Enter");
      EXPECT_EQ(r.go(fb), -1);
      for (int row = 0; row < 5; ++row) EXPECT_EQ(r.hp.charAt(36, 16 + row), 251) << row;
      const std::string line = r.text(1, 25, 80);
      EXPECT_EQ(line.rfind(" Filebase made; finished at next start (", 0), 0u) << line;
      EXPECT_NE(line.find("error 5"), std::string::npos) << line;
      EXPECT_EQ(line.substr(76, 3), "***") << line;
    }

    Filebase next(dir.path());
    // Taking the lock runs the recovery, which completes the interrupted replacement; no second
    // initializer run is needed.
    ASSERT_TRUE(next.lock().ok());
    EXPECT_EQ(snapshot(dir.path()), expected);
  }
}

TEST(Initializer, FilebaseInUseIsToldAndNothingIsWritten) {
  ScratchDir dir;
  test::writeDistinctFilebase(dir.path());
  Files before = snapshot(dir.path());
  Filebase game(dir.path());
  // The game's Filebase must keep its lock until the end of the test, or the initializer would
  // find the filebase free.
  ASSERT_TRUE(game.lock().ok());

  Filebase fb(dir.path());
  ScreenRun r("Enter");
  EXPECT_EQ(r.go(fb), -1);
  const std::string inUse = kFilebaseInUseText;
  ASSERT_LT(inUse.size(), 77u);  // clear of the "***"
  EXPECT_EQ(r.text(1, 25, static_cast<int>(inUse.size())), inUse);
  EXPECT_EQ(r.text(77, 25, 3), "***");
  EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(Initializer, ADirectoryUnderAFilesNameIsNamedAndNothingIsWritten) {
  ScratchDir dir;
  test::writeDistinctFilebase(dir.path());
  std::filesystem::remove(dir.path() / kStoreDetailFile);
  std::filesystem::create_directory(dir.path() / kStoreDetailFile);
  // Taken after the file was swapped for a directory, as this is the state the refused run has to
  // leave alone.
  Files before = snapshot(dir.path());
  Filebase fb(dir.path());
  ScreenRun r("Enter");
  EXPECT_EQ(r.go(fb), -1);
  const std::string told = " BI0DR.DAT is a directory, not a file: remove it from the folder.";
  EXPECT_EQ(r.text(1, 25, static_cast<int>(told.size())), told);
  EXPECT_EQ(snapshot(dir.path()), before);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / kStoreDetailFile));
}

}  // namespace
}  // namespace blax
