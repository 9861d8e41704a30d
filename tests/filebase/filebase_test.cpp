/*
 * Runs a Filebase on a scratch directory whose records are told apart by their figures, and checks
 * what start-up, loading, checking and saving an area read and write, down to the bytes. The tests
 * follow one order: read the log, which also takes the lock, check the date, read factors and
 * summaries, load an area, save. Start-up refusals come back as a StartupResult and save failures
 * as a SaveResult, while a short factor file or a missing or short area file is thrown as a
 * FatalError. FaultyFileOps stands in for the file layer where a step has to fail.
 */
#include "filebase/filebase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "records/fatal_error.h"
#include "records/market_state.h"
#include "tests/filebase/filebase_fixture.h"

namespace blax {
namespace {

using test::Bytes;
using test::readBytes;
using test::ScratchDir;
using test::snapshot;
using test::writeBytes;
using test::writeDistinctFilebase;

// A day after the fixture's log stamp of 1993-03-03, so the date check passes.
constexpr StampTime kLater{1993, 3, 4, 10, 0, 0};

// The log has to be read first, because checkLogDate compares now with the stamp it put into m. A
// failed ASSERT here leaves only this helper; the calling test is marked as failed but runs on.
void startUp(Filebase& fb, MarketState& m, StampTime now = kLater) {
  ASSERT_TRUE(fb.readSystemLog(m).ok());
  ASSERT_TRUE(fb.checkLogDate(m, now).ok());
  ASSERT_TRUE(fb.readFactors(m).ok());
  ASSERT_TRUE(fb.readActivitySummaries(m).ok());
}

// Cuts one record out of a file's bytes, with index counted from 0: index 2 gives the bytes from 2
// * kSize up to 3 * kSize. The file must hold at least index + 1 records, as nothing here checks
// its length.
template <class Record>
Bytes recordBytes(const Bytes& file, std::size_t index) {
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(index * Record::kSize),
               file.begin() + static_cast<std::ptrdiff_t>((index + 1) * Record::kSize));
}

// Copies the encoded record into a Bytes, so that it can be compared directly with a slice from
// recordBytes.
template <class Record>
Bytes encoded(const Record& r) {
  auto a = r.encode();
  return Bytes(a.begin(), a.end());
}

TEST(FilebaseStartUp, ReadsLogFactorsAndAllSummaries) {
  ScratchDir dir;
  writeDistinctFilebase(dir.path());
  Filebase fb(dir.path());
  MarketState m;
  startUp(fb, m);
  EXPECT_EQ(m.systemLog.lastGameKey.text(), "A00");
  EXPECT_EQ(m.systemLog.logDate.text(), "930304");  // the new stamp, in memory only
  EXPECT_EQ(m.systemLog.logTime.text(), "1000 0");
  // Factors and summaries are counted from 1 in memory, but the fixture numbers summary records
  // from 0: slot 1 holds record 0 with 1000, and slot 28 holds record 27 with 1027.
  EXPECT_EQ(m.factors[1], Real6(1));
  EXPECT_EQ(m.factors[163], Real6(163));
  EXPECT_EQ(m.activitySummaries[1].netWorth, Real6(1000));
  EXPECT_EQ(m.activitySummaries[28].netWorth, Real6(1027));
  EXPECT_EQ(m.activitySummaries[28].areaLetter, 'G');
}

// Where an area's records start in the files, counted from 0. Each area has room for four stores
// and six history records, so C, the third area, starts at 2 * 4 = 8 and 2 * 6 = 12, and G, the
// seventh, at 24 and 36.
struct AreaCase {
  char area;
  int stores;
  std::size_t firstStoreRecord, firstHistoryRecord;
};

// What the test names and messages show of a case, rather than its bytes.
void PrintTo(const AreaCase& c, std::ostream* out) {
  *out << "area " << c.area << ", " << c.stores << " stores";
}

class FilebaseArea : public ::testing::TestWithParam<AreaCase> {};

// Loads one area, changes everything in memory, saves, and then compares every record of every
// file: those of the area must equal the memory copy, all others the bytes from before. A last
// start-up reads the saved decisions back.
TEST_P(FilebaseArea, LoadsAndSavesExactlyTheAreasRecords) {
  const AreaCase c = GetParam();
  ScratchDir dir;
  writeDistinctFilebase(dir.path());
  auto before = snapshot(dir.path());

  SaveTarget session;
  session.areaLetter = c.area;
  session.storeCount = c.stores;
  session.continuingMarket = true;
  MarketState m;
  {
    // This block destroys fb before the files are compared and before a second Filebase opens the
    // same directory, which would be refused while the first still held the lock.
    Filebase fb(dir.path());
    startUp(fb, m);
    fb.loadArea(m, static_cast<char>(c.area + ('a' - 'A')), c.stores);  // either case
    for (int s = 1; s <= c.stores; ++s) {
      // Store s lies in record firstStoreRecord + s - 1, and the fixture adds the record number to
      // a base for each file: store 2 of area C is record 9, so its cash is 2009 and its
      // advertising 3009.
      EXPECT_EQ(m.storeRecords[s].cash, Real6(2000 + int(c.firstStoreRecord) + s - 1));
      EXPECT_EQ(m.workingDecisions[s].advertising, Real6(3000 + int(c.firstStoreRecord) + s - 1));
      EXPECT_EQ(m.submittedDecisions[s], m.workingDecisions[s]);
    }
    // Slots past the market's store count must stay at their defaults, even though the area's
    // files have records for them.
    for (int s = c.stores + 1; s <= 4; ++s) EXPECT_EQ(m.storeRecords[s], StoreDetailRecord{});
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(m.historyRecords[k].marketTotalSales,
                Real6(4000 + int(c.firstHistoryRecord) + k - 1));
    }
    EXPECT_EQ(m.currentMarket, m.historyRecords[1]);

    // Play changes everything in memory; only the area's records may reach the files.
    for (int s = 1; s <= 4; ++s) {
      m.storeRecords[s].cash = Real6(90000 + s);
      m.workingDecisions[s].advertising = Real6(70000 + s);
      m.submittedDecisions[s].advertising = Real6(1);  // never saved
    }
    for (int k = 1; k <= 6; ++k) m.historyRecords[k].marketTotalSales = Real6(50000 + k);
    // All 28 summaries are changed, not just the area's, so that a save writing the whole table
    // would show up in the comparison below.
    for (std::size_t i = 1; i <= 28; ++i) m.activitySummaries[i].netWorth = Real6(int(i) * 7);
    SaveResult r = fb.saveSession(m, session);
    ASSERT_TRUE(r.ok) << r.message;
    fb.closeFilebase();
  }

  auto after = snapshot(dir.path());
  std::set<std::string> names;
  for (auto& [name, bytes] : after) names.insert(name);
  // The exact set of names also proves that the save left no temporary file or commit marker
  // behind.
  EXPECT_EQ(names, (std::set<std::string>{"BISYSLOG.DAT", "BIFACTRS.DAT", "BI0LG.DAT", "BI0DR.DAT",
                                          "BI0SD.DAT", "BI0LD.DAT"}));
  EXPECT_EQ(after["BIFACTRS.DAT"], before["BIFACTRS.DAT"]);
  EXPECT_EQ(after["BISYSLOG.DAT"], encoded(m.systemLog));

  // Only stores in play count as the area's. For area C with two stores these are records 8 and 9;
  // records 10 and 11 belong to C's room too but must keep their old bytes.
  auto inArea = [&](std::size_t i) {
    return i >= c.firstStoreRecord && i < c.firstStoreRecord + std::size_t(c.stores);
  };
  for (std::size_t i = 0; i < 28; ++i) {
    SCOPED_TRACE("store record " + std::to_string(i));
    // The store number counted from 1: record 8 of area C gives 1. For records ahead of the area
    // the unsigned subtraction wraps around, so s may be used as an index only where inArea(i)
    // holds.
    std::size_t s = i - c.firstStoreRecord + 1;
    EXPECT_EQ(recordBytes<StoreDetailRecord>(after["BI0DR.DAT"], i),
              inArea(i) ? encoded(m.storeRecords[s])
                        : recordBytes<StoreDetailRecord>(before["BI0DR.DAT"], i));
    EXPECT_EQ(recordBytes<DecisionRecord>(after["BI0LD.DAT"], i),
              inArea(i) ? encoded(m.workingDecisions[s])
                        : recordBytes<DecisionRecord>(before["BI0LD.DAT"], i));
    // Summaries are held for all areas at once, so their slot follows the record number in the
    // file, i + 1, and not the store number s.
    EXPECT_EQ(recordBytes<ActivitySummaryRecord>(after["BI0LG.DAT"], i),
              inArea(i) ? encoded(m.activitySummaries[i + 1])
                        : recordBytes<ActivitySummaryRecord>(before["BI0LG.DAT"], i));
  }
  // Seven areas of six history records each. All six of the area are saved, whatever its store
  // count.
  for (std::size_t i = 0; i < 42; ++i) {
    SCOPED_TRACE("history record " + std::to_string(i));
    bool mine = i >= c.firstHistoryRecord && i < c.firstHistoryRecord + 6;
    EXPECT_EQ(recordBytes<HistoryRecord>(after["BI0SD.DAT"], i),
              mine ? encoded(m.historyRecords[i - c.firstHistoryRecord + 1])
                   : recordBytes<HistoryRecord>(before["BI0SD.DAT"], i));
  }
  for (auto& [name, bytes] : after) EXPECT_EQ(bytes.size(), before[name].size()) << name;

  // The next run gets the working decisions back in both copies.
  Filebase again(dir.path());
  MarketState n;
  // The save wrote the first run's stamp into the log, and a stamp must be strictly later than the
  // log's; starting again with kLater would be refused as equal.
  startUp(again, n, {1993, 3, 5, 0, 0, 0});
  again.loadArea(n, c.area, c.stores);
  EXPECT_EQ(n.submittedDecisions[1].advertising, Real6(70001));
  EXPECT_EQ(n.workingDecisions[1].advertising, Real6(70001));
}

// An area in the middle with half its stores, the last area with all four, and the first area with
// three, so both ends of the files are covered. The names become AreaC, AreaG and AreaA.
INSTANTIATE_TEST_SUITE_P(Areas, FilebaseArea,
                         ::testing::Values(AreaCase{'C', 2, 8, 12}, AreaCase{'G', 4, 24, 36},
                                           AreaCase{'A', 3, 0, 0}),
                         [](const ::testing::TestParamInfo<AreaCase>& info) {
                           return std::string("Area") + info.param.area;
                         });

// A new market puts its area letter and its period, padded with a blank to two places, into the
// log: area C in period 1 gives "C 1". A continued market leaves the fixture's "A00" and 'A'
// alone, although area C was saved. The start-up date is written in both cases.
TEST(FilebaseSave, NewMarketRecordsAreaAndPeriodInTheLog) {
  struct Case {
    bool continuing;
    int period;
    std::string key;
    char letter;
  };
  for (const Case& c :
       {Case{false, 1, "C 1", 'C'}, Case{false, 12, "C12", 'C'}, Case{true, 7, "A00", 'A'}}) {
    ScratchDir dir;
    writeDistinctFilebase(dir.path());
    Filebase fb(dir.path());
    MarketState m;
    startUp(fb, m);
    SaveTarget session;
    session.areaLetter = 'C';
    session.storeCount = 2;
    session.currentPeriod = c.period;
    session.continuingMarket = c.continuing;
    fb.loadArea(m, 'C', 2);
    ASSERT_TRUE(fb.saveSession(m, session).ok);
    // The span points into the temporary vector returned by readBytes, which lives only to the end
    // of this statement; decoding has to happen inside it. The log record is 23 bytes long.
    auto log = SystemLogRecord::decode(
        std::span<const std::uint8_t, 23>(readBytes(dir.path() / kSystemLogFile).data(), 23));
    EXPECT_EQ(log.lastGameKey.text(), c.key);
    EXPECT_EQ(log.lastAreaLetter, c.letter);
    EXPECT_EQ(log.logDate.text(), "930304");
  }
}

TEST(FilebaseSave, SessionWithoutSaveLeavesEveryByte) {
  ScratchDir dir;
  writeDistinctFilebase(dir.path());
  auto before = snapshot(dir.path());
  {
    Filebase fb(dir.path());
    MarketState m;
    // Start-up has already put a new stamp into m.systemLog, so this also shows that the stamp
    // reaches the disk only through a save.
    startUp(fb, m);
    fb.loadArea(m, 'D', 4);
    m.storeRecords[1].cash = Real6(1);
    fb.closeFilebase();
  }
  EXPECT_EQ(snapshot(dir.path()), before);
}

// The log says 930303 " 90507" (an initializer's stamp: seconds with a leading "0").
TEST(FilebaseDateCheck, StampMustBeStrictlyLater) {
  // The stamps are compared as text, date first and then time, not as points in time. At 9:05:08
  // the new stamp is "930303 905 8" against the log's "930303 90507": they first differ at the
  // tens of the seconds, where a blank sorts below '0', so the later time is refused.
  struct Case {
    const char* logDate;
    const char* logTime;
    StampTime now;
    bool passes;
    const char* why;
  };
  const Case cases[] = {
      {"930303", " 90507", {1993, 3, 3, 9, 6, 0}, true, "a later minute"},
      {"930303", " 90507", {1993, 3, 3, 9, 5, 8}, false, "later second below 10: blank < '0'"},
      {"930303", " 90507", {1993, 3, 3, 9, 5, 10}, true, "later second of two digits"},
      {"930303", " 90507", {1993, 3, 2, 23, 59, 59}, false, "clock set back"},
      {"930303", " 90510", {1993, 3, 3, 9, 5, 10}, false, "equal to the log"},
      {"991231", "2359 0", {2000, 1, 1, 0, 0, 1}, false, "year 00 after 99"},
      {"930303", " 95959", {1993, 3, 3, 10, 0, 0}, true, "hour 10 after hour 9"},
      {"930303", "1000 0", {1993, 3, 3, 9, 59, 59}, false, "hour 9 before hour 10"},
      {"", "", {1993, 1, 1, 0, 0, 0}, true, "empty log: a prefix is smaller"},
      {"930303", " 905", {1993, 3, 3, 9, 5, 0}, true, "log time a prefix of the stamp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // No filebase files are needed here: each case puts its log stamp straight into m.
    Filebase fb(std::filesystem::temp_directory_path());
    MarketState m;
    m.systemLog.logDate.assign(c.logDate);
    m.systemLog.logTime.assign(c.logTime);
    SystemLogRecord original = m.systemLog;
    StartupResult r = fb.checkLogDate(m, c.now);
    EXPECT_EQ(r.ok(), c.passes);
    if (c.passes) {
      // An accepted check replaces the log's date and time in memory with the new stamp; a refused
      // one must leave the whole log record as it was.
      EXPECT_EQ(m.systemLog.logDate.text() + m.systemLog.logTime.text(), fb.stamp().full());
    } else {
      EXPECT_EQ(r.kind, StartupResult::Kind::kAbandon);
      EXPECT_EQ(r.message, kDateInconsistentText);
      EXPECT_EQ(m.systemLog, original);
    }
  }
}

// Hours are padded with a blank and minutes with a zero, while the seconds depend on
// SecondsPadding. 9:05:07 becomes " 905" followed by " 7" by default, or by "07" with kZero.
// time() stops at the minutes, and logTime() carries the seconds too.
TEST(StartupStampText, PadsAsTheRecordsExpect) {
  StartupStamp game = makeStartupStamp({1993, 3, 3, 9, 5, 7});
  EXPECT_EQ(game.full(), "930303 905 7");
  EXPECT_EQ(game.date(), "930303");
  EXPECT_EQ(game.time(), " 905");
  StartupStamp init = makeStartupStamp({2001, 12, 31, 23, 0, 0}, SecondsPadding::kZero);
  EXPECT_EQ(init.full(), "011231230000");
  EXPECT_EQ(makeStartupStamp({1993, 3, 3, 9, 5, 7}, SecondsPadding::kZero).logTime(), " 90507");
}

// Missing files stop the start with a RESET message, while a log of 10 bytes, shorter than its
// 23-byte record, is abandoned with a READ message.
TEST(FilebaseStartUp, FailuresGiveTheirOwnMessages) {
  struct Case {
    const char* file;
    Bytes contents;  // empty: the file is missing
    StartupResult::Kind kind;
    std::string message;
  };
  const Case cases[] = {
      {kSystemLogFile, {}, StartupResult::Kind::kStop, " I/O RESET  ERROR --- File: BISYSLOG.DAT"},
      {kSystemLogFile, Bytes(10, 0), StartupResult::Kind::kAbandon,
       " I/O READ   ERROR --- File: BISYSLOG.DAT"},
      {kFactorFile, {}, StartupResult::Kind::kStop, " I/O RESET  ERROR --- File: BIFACTRS.DAT"},
      {kActivitySummaryFile,
       {},
       StartupResult::Kind::kStop,
       " I/O RESET  ERROR --- File: BI0LG.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchDir dir;
    writeDistinctFilebase(dir.path());
    if (c.contents.empty()) {
      std::filesystem::remove(dir.path() / c.file);
    } else {
      writeBytes(dir.path() / c.file, c.contents);
    }
    Filebase fb(dir.path());
    MarketState m;
    StartupResult r = fb.readSystemLog(m);
    // Each step runs only if the one before it passed, so r ends up holding the first failure, and
    // a fault in a later file is reached through the earlier steps.
    if (r.ok()) r = fb.checkLogDate(m, kLater);
    if (r.ok()) r = fb.readFactors(m);
    if (r.ok()) r = fb.readActivitySummaries(m);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.message, c.message);
  }
}

TEST(FilebaseStartUp, ReadOnlyLogFailsAtStartRatherThanAtTheSave) {
  ScratchDir dir;
  writeDistinctFilebase(dir.path());
  std::filesystem::permissions(dir.path() / kSystemLogFile,
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  // Gives 0 for the expected message and 1 otherwise, as an exit code, because runAsNobody hands
  // back nothing else from the child process.
  auto start = [&] {
    Filebase fb(dir.path());
    MarketState m;
    const std::string message = fb.readSystemLog(m).message;
    return message.starts_with(" BISYSLOG.DAT: permission denied (") &&
                   message.find("mode 444") != std::string::npos
               ? 0
               : 1;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(start(), 0);
    return;
  }
  // Root may write a read-only file: an ordinary account is what this is about.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
  // The child needs read and search rights on the scratch directory to reach the log at all, which
  // is why they were opened to others above.
  EXPECT_EQ(test::runAsNobody(start), 0);
}

TEST(FilebaseStartUp, ShortFactorFileIsARunTimeError) {
  ScratchDir dir;
  writeDistinctFilebase(dir.path());
  Bytes factors = readBytes(dir.path() / kFactorFile);
  // Keeps 162 of the 163 six-byte factors, so that only the last one is missing and the read runs
  // past the end of the file. This is thrown as a FatalError, unlike a missing factor file, which
  // comes back as a StartupResult.
  factors.resize(162 * 6);
  writeBytes(dir.path() / kFactorFile, factors);
  Filebase fb(dir.path());
  MarketState m;
  ASSERT_TRUE(fb.readSystemLog(m).ok());
  try {
    fb.readFactors(m);
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code(), kReadPastEndOfFile);
    EXPECT_NE(std::string(e.what()).find("BIFACTRS.DAT"), std::string::npos) << e.what();
  }
}

// Factor n starts at byte 6 * (n - 1), which puts F3 at byte 12. The refusal has to name both the
// factor and the file, and m.factors must still be the default table afterwards.
TEST(FilebaseStartUp, UnusableFactorTableStopsWithAMessageNamingTheFactor) {
  ScratchDir dir;
  writeDistinctFilebase(dir.path());
  Bytes factors = readBytes(dir.path() / kFactorFile);
  Real6(50).encode(factors.data() + 6 * (3 - 1));  // F3 inside the margins 0 - 99.9
  writeBytes(dir.path() / kFactorFile, factors);
  Filebase fb(dir.path());
  MarketState m;
  ASSERT_TRUE(fb.readSystemLog(m).ok());
  StartupResult r = fb.readFactors(m);
  EXPECT_EQ(r.kind, StartupResult::Kind::kStop);
  EXPECT_NE(r.message.find("F3"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("BIFACTRS.DAT"), std::string::npos) << r.message;
  EXPECT_EQ(m.factors, FactorTable{}) << "a refused table is not taken";
}

TEST(FilebaseLoad, MissingOrShortAreaFileIsARunTimeErrorNamingIt) {
  struct Case {
    const char* file;
    std::size_t keepBytes;  // 0: remove the file
    int code;
  };
  // 27 * 84 bytes leave 27 whole decision records and drop the last one, record 27 from 0. That
  // record belongs to store 4 of area G, so loading G with four stores is what runs into the end
  // of the file.
  for (const Case& c : {Case{kStoreDetailFile, 0, ENOENT}, Case{kHistoryFile, 0, ENOENT},
                        Case{kDecisionFile, 27 * 84, kReadPastEndOfFile}}) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    writeDistinctFilebase(dir.path());
    if (c.keepBytes == 0) {
      std::filesystem::remove(dir.path() / c.file);
    } else {
      Bytes b = readBytes(dir.path() / c.file);
      b.resize(c.keepBytes);
      writeBytes(dir.path() / c.file, b);
    }
    Filebase fb(dir.path());
    MarketState m;
    startUp(fb, m);
    try {
      fb.loadArea(m, 'G', 4);
      FAIL() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
    }
    // A load that throws part of the way through must not leave the area marked as loaded.
    EXPECT_FALSE(fb.areaLoaded());
  }
}

// A summary file of any length lets start-up pass: 40 records fill the 28 slots and the rest are
// ignored, 10 fill the first ten, and an empty file fills none.
TEST(FilebaseSummaries, NeverMoreThan28SlotsWhateverTheFileLength) {
  struct Case {
    int records;
    int filled;
  };
  for (const Case& c : {Case{40, 28}, Case{10, 10}, Case{0, 0}}) {
    SCOPED_TRACE(c.records);
    ScratchDir dir;
    writeDistinctFilebase(dir.path(), c.records);
    Filebase fb(dir.path());
    MarketState m;
    ActivitySummaryRecord untouched;
    untouched.areaLetter = 'Z';
    // Marks the slots beforehand, so that one the read never reached can be told from one it
    // filled.
    for (auto& slot : m.activitySummaries) slot = untouched;
    startUp(fb, m);
    for (int i = 1; i <= 28; ++i) {
      if (i <= c.filled) {
        EXPECT_EQ(m.activitySummaries[i].netWorth, Real6(1000 + i - 1)) << i;
      } else {
        EXPECT_EQ(m.activitySummaries[i], untouched) << i;
      }
    }
  }
}

// Saves area G because its summaries are records 24 to 27, right before the two extra ones, where
// a write that ran too far or a file cut to 28 records would do its damage.
TEST(FilebaseSummaries, SaveKeepsRecordsBeyondThe28th) {
  ScratchDir dir;
  writeDistinctFilebase(dir.path(), 30);
  Bytes before = readBytes(dir.path() / kActivitySummaryFile);
  Filebase fb(dir.path());
  MarketState m;
  startUp(fb, m);
  SaveTarget session;
  session.areaLetter = 'G';
  session.storeCount = 4;
  session.continuingMarket = true;
  fb.loadArea(m, 'G', 4);
  ASSERT_TRUE(fb.saveSession(m, session).ok);
  Bytes after = readBytes(dir.path() / kActivitySummaryFile);
  // The sizes must match before the comparison below, since std::equal is given no end for the
  // second range. Summary records are 59 bytes long, so the extra ones start at 28 * 59 = 1652.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin() + 28 * 59, before.end(), after.begin() + 28 * 59));
}

TEST(FilebaseLock, SecondProgramIsRefusedUntilTheFirstEnds) {
  ScratchDir dir;
  writeDistinctFilebase(dir.path());
  auto before = snapshot(dir.path());
  MarketState m;
  // Held by pointer so that the first program can be ended in the middle of the test, which
  // releases its lock for the third.
  auto first = std::make_unique<Filebase>(dir.path());
  ASSERT_TRUE(first->readSystemLog(m).ok());
  {
    Filebase second(dir.path());
    StartupResult r = second.readSystemLog(m);
    EXPECT_EQ(r.kind, StartupResult::Kind::kStop);
    EXPECT_EQ(r.message, kFilebaseInUseText);
    EXPECT_FALSE(second.locked());
  }
  // The refused start must not have changed the filebase; the snapshot leaves out the lock file
  // itself.
  EXPECT_EQ(snapshot(dir.path()), before);
  first.reset();
  Filebase third(dir.path());
  EXPECT_TRUE(third.readSystemLog(m).ok());
}

}  // namespace
}  // namespace blax

namespace blax {
namespace {

// A figure past what the reports can show, written into one record of one file.
struct DamageCase {
  const char* file;
  std::size_t recordSize;
  std::size_t record;  // from 0
  std::size_t offset;  // of a Real6 within the record
  const char* message;
};

// Damages one figure at a time and expects checkArea to name the file and the record, counted from
// 1 in the message: record 27 from 0 is reported as 28. The check neither loads the area nor
// writes to any file.
TEST(FilebaseCheckArea, AFigureTheReportsCannotShowRefusesTheAreaNamingFileAndRecord) {
  const DamageCase cases[] = {
      // Area G, 4 stores: the last record of each area file, the cash of store 4.
      {kStoreDetailFile, StoreDetailRecord::kSize, 27, 4,
       " Market area G is damaged: record 28 of BI0DR.DAT holds an unusable figure."},
      // marketShare, the one the reports multiply by 100.
      {kStoreDetailFile, StoreDetailRecord::kSize, 24, 138,
       " Market area G is damaged: record 25 of BI0DR.DAT holds an unusable figure."},
      {kHistoryFile, HistoryRecord::kSize, 41, 165 + 18,
       " Market area G is damaged: record 42 of BI0SD.DAT holds an unusable figure."},
      {kDecisionFile, DecisionRecord::kSize, 26, 78,
       " Market area G is damaged: record 27 of BI0LD.DAT holds an unusable figure."},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.message);
    // The limit is 2^120 in size, whatever the sign. The first value is the limit itself, which is
    // already refused; the others lie beyond it, one of them negative.
    for (double figure : {0x1p120, -0x1p126, 1.7e38}) {
      ScratchDir dir;
      writeDistinctFilebase(dir.path());
      Bytes bytes = readBytes(dir.path() / c.file);
      Real6::fromDouble(figure).encode(bytes.data() + c.record * c.recordSize + c.offset);
      writeBytes(dir.path() / c.file, bytes);
      const auto before = snapshot(dir.path());

      Filebase fb(dir.path());
      MarketState m;
      startUp(fb, m);
      const auto damage = fb.checkArea('G', 4);
      ASSERT_TRUE(damage.has_value());
      EXPECT_EQ(*damage, c.message);
      EXPECT_LE(damage->size(), kMessageLineWidth);
      EXPECT_FALSE(fb.areaLoaded());
      // Other areas are not touched by the damage.
      EXPECT_EQ(fb.checkArea('F', 4), std::nullopt);
      EXPECT_EQ(snapshot(dir.path()), before);
    }
  }
}

TEST(FilebaseCheckArea, FiguresUpToTheLimitAndStoresBeyondTheMarketPass) {
  ScratchDir dir;
  writeDistinctFilebase(dir.path());
  Bytes bytes = readBytes(dir.path() / kStoreDetailFile);
  // Just below 2^120 in area A's store 1; a damaged store 3 that a market of 2 never loads.
  Real6::fromDouble(-0x1.fffffffffep119).encode(bytes.data() + 4);
  // Store 3 is record 2 of the file, and its cash lies 4 bytes into the record. The store count
  // given to checkArea decides whether that record is looked at: two stores pass, three are
  // refused.
  Real6::fromDouble(0x1p121).encode(bytes.data() + 2 * StoreDetailRecord::kSize + 4);
  writeBytes(dir.path() / kStoreDetailFile, bytes);
  Filebase fb(dir.path());
  MarketState m;
  startUp(fb, m);
  EXPECT_EQ(fb.checkArea('A', 2), std::nullopt);
  EXPECT_TRUE(fb.checkArea('A', 3).has_value());
}

// Every message of the filebase at its longest: the longest file names and every error
// number the system has a text for. Each fits the message line and keeps what is wrong,
// the file and the number.
TEST(FilebaseMessages, EveryFileErrorMessageFitsItsLineWithFileAndNumber) {
  // After the commit point each failing step is tried again after a pause: there only the
  // longest texts and the highest number.
  std::vector<int> longest;
  for (int code = 1; code <= 133; ++code) longest.push_back(code);
  std::stable_sort(longest.begin(), longest.end(), [](int a, int b) {
    return std::strlen(std::strerror(a)) > std::strlen(std::strerror(b));
  });
  // After this the list holds the three longest texts and number 133. A number that appears twice
  // does no harm, as the list is only searched.
  longest.resize(3);
  longest.push_back(133);
  for (int code = 1; code <= 133; ++code) {
    SCOPED_TRACE(code);
    const bool amongLongest = std::find(longest.begin(), longest.end(), code) != longest.end();
    for (bool afterCommitPoint : {false, true}) {
      if (afterCommitPoint && !amongLongest) continue;
      ScratchDir dir;
      writeDistinctFilebase(dir.path());
      test::FaultyFileOps ops;
      Filebase fb(dir.path(), ops);
      MarketState m;
      startUp(fb, m);
      const SaveTarget session{'G', 4, 1, true};
      fb.loadArea(m, 'G', 4);
      // The first inspection (BISYSLOG.DAT, the longest name) or, after the commit point,
      // the marker's removal (BICOMMIT.MRK), failing for good.
      ops.countOnly = afterCommitPoint ? IoStep::kRemove : IoStep::kOpen;
      // The count already includes the operations of start-up and loading, so the failing one is
      // set relative to it. With 0 the very next inspection fails; with 5, five more removals
      // succeed and the sixth fails.
      ops.failAt = ops.count + (afterCommitPoint ? 5 : 0);
      // Keeps the step failing when it is tried again; a single failure would let the retry after
      // the commit point succeed, with no message to measure.
      ops.persistent = true;
      ops.failCode = code;
      const SaveResult r = fb.saveSession(m, session);
      // Before the commit point a failing step fails the save. After it the new records count as
      // saved, so ok is true and the message only says that the rest is finished at the next
      // start.
      ASSERT_EQ(r.ok, afterCommitPoint) << r.message;
      EXPECT_LE(r.message.size(), kMessageLineWidth) << r.message;
      const std::string file = afterCommitPoint ? "BICOMMIT.MRK" : "BISYSLOG.DAT";
      const std::string start =
          afterCommitPoint ? " Saved; finished at next start (" + file : " Save failed on " + file;
      // Searching backwards from position 0 can match only at the very beginning, so this tests
      // for a prefix.
      EXPECT_EQ(r.message.rfind(start, 0), 0u) << r.message;
      EXPECT_NE(r.message.find(": error " + std::to_string(code) + ", "), std::string::npos)
          << r.message;
    }
  }
  // The start-up messages and the factor refusals at their longest.
  for (std::string text :
       {std::string(kAssignErrorText) + kSystemLogFile, std::string(kResetErrorText) + kLockFile,
        std::string(kReadErrorText) + kSystemLogFile, std::string(kFilebaseInUseText)}) {
    EXPECT_LE(text.size(), kMessageLineWidth) << text;
  }
  // Each pair is a factor number and a value that readFactors refuses for that factor.
  for (auto [factor, value] :
       {std::pair{5, 0x1p-128}, std::pair{4, 99.899999}, std::pair{3, 0.0}, std::pair{102, 0.0}}) {
    SCOPED_TRACE(factor);
    ScratchDir dir;
    writeDistinctFilebase(dir.path());
    Bytes factors = readBytes(dir.path() / kFactorFile);
    Real6::fromDouble(value).encode(factors.data() + 6 * (factor - 1));
    writeBytes(dir.path() / kFactorFile, factors);
    Filebase fb(dir.path());
    MarketState m;
    ASSERT_TRUE(fb.readSystemLog(m).ok());
    const StartupResult r = fb.readFactors(m);
    EXPECT_LE(r.message.size(), kMessageLineWidth) << r.message;
    // The blank after the number keeps F5 from matching a message about F50.
    EXPECT_NE(r.message.find(" Factor F" + std::to_string(factor) + " "), std::string::npos)
        << r.message;
    const std::string tail = " --- File: BIFACTRS.DAT";
    EXPECT_EQ(r.message.substr(r.message.size() - tail.size()), tail) << r.message;
  }
}

}  // namespace
}  // namespace blax
