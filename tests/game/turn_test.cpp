// The rules of a turn, without a screen: starting and continuing a market, selecting a
// store, committing, the period end and the end of the game.

#include "rules/turn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "records/fatal_error.h"
#include "rules/simulated_market.h"
#include "tests/game/game_fixture.h"

namespace blax {
namespace {

// Every call, in order, as text.
struct RecordingObserver : TurnObserver {
  // The observer methods are handed the state as it stands when the call is made, so the texts
  // check both the order of the calls and what had already changed by then.
  void onMarketStarted(const MarketState&, const SessionState& s) override {
    events.push_back("started " + std::string(1, s.areaLetter));
  }
  void onCommitted(const MarketState&, const SessionState&, int store) override {
    events.push_back("committed " + std::to_string(store));
  }
  // Writes the computed period next to the session's current one. A text such as "computed 4, now
  // 5" therefore proves that the session had moved on before the observer was called.
  void onComputed(const MarketState&, const SessionState& s, int period) override {
    events.push_back("computed " + std::to_string(period) + ", now " +
                     std::to_string(s.currentPeriod));
  }
  void onGameFinished(const MarketState&, const SessionState&, const Ranking& r) override {
    events.push_back("finished, winner " + std::to_string(r.winnerStore));
  }
  std::vector<std::string> events;
};

// What a refused turn must leave alone.
struct Snapshot {
  // Copies both states by value. Build it after a case's setup and directly before the call under
  // test, or the setup itself will count as a change.
  explicit Snapshot(const SimulatedMarket& sim) : market(sim.market), session(sim.session) {}
  // Compares the whole market, but only those session fields that a turn is expected to write. A
  // new session field that a turn may change needs a line of its own here.
  void expectUnchanged(const SimulatedMarket& sim, const std::string& where) const {
    EXPECT_EQ(sim.market, market) << where;
    EXPECT_EQ(sim.session.currentStore, session.currentStore) << where;
    EXPECT_EQ(sim.session.currentPeriod, session.currentPeriod) << where;
    EXPECT_EQ(sim.session.gameFinished, session.gameFinished) << where;
    EXPECT_EQ(sim.session.decisionsSubmitted, session.decisionsSubmitted) << where;
    EXPECT_EQ(sim.session.trend.trendSnapshot, session.trend.trendSnapshot) << where;
    EXPECT_EQ(sim.session.trend.trendIndicator, session.trend.trendIndicator) << where;
  }
  MarketState market;
  SessionState session;
};

// The market returned has already had its opening computation, so its newest history record is
// that of period 1 before a test does anything.
SimulatedMarket market(int stores) {
  return startSimulatedMarket(testing::shippedFactors(), stores);
}

// Brings the market to the point where endPeriod accepts it, since one store without a commit is
// enough for a refusal. The results are not checked here.
void commitAll(SimulatedMarket& sim) {
  for (int s = 1; s <= sim.session.storeCount; ++s) commitStore(sim.market, sim.session, s);
}

TEST(SelectStore, OnlyTheStoresOfTheMarket) {
  struct Case {
    int stores, store;
    SelectResult result;
  };
  const Case cases[] = {
      {2, 1, SelectResult::kSelected},      {2, 2, SelectResult::kSelected},
      {2, 3, SelectResult::kInactiveStore}, {3, 3, SelectResult::kSelected},
      {3, 4, SelectResult::kInactiveStore}, {4, 4, SelectResult::kSelected},
      {4, 0, SelectResult::kInactiveStore}, {4, 5, SelectResult::kInactiveStore},
  };
  for (const Case& c : cases) {
    SessionState session;
    session.storeCount = static_cast<std::int16_t>(c.stores);
    // Starting from store 1 makes a refused selection visible: with 2 stores, asking for store 3
    // must leave 1 in place, while asking for store 2 must replace it.
    session.currentStore = 1;
    EXPECT_EQ(selectStore(session, c.store), c.result) << c.stores << " stores, F" << c.store;
    EXPECT_EQ(session.currentStore, c.result == SelectResult::kSelected ? c.store : 1);
  }
}

TEST(CommitStore, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    int store;
    bool finished, committedBefore;
    CommitResult result;
  };
  const Case cases[] = {
      {"game finished", 1, true, false, CommitResult::kGameFinished},
      {"no store", 0, false, false, CommitResult::kNoStore},
      {"store 4 of 3", 4, false, false, CommitResult::kInactiveStore},
      {"second commit", 2, false, true, CommitResult::kAlreadySubmitted},
  };
  for (const Case& c : cases) {
    SimulatedMarket sim = market(3);
    sim.session.gameFinished = c.finished;
    // This commit gets no observer, so the event list further down can only hold what the refused
    // second call reported.
    if (c.committedBefore) commitStore(sim.market, sim.session, c.store);
    // What a second commit would take, had it been allowed.
    sim.market.workingDecisions[2].borrow = Real6(99);
    // A commit copies the store's figures into the trend snapshot. If the second commit got that
    // far, 777 would appear there and the comparison would fail.
    sim.market.storeRecords[2].totalSales = Real6(777);
    // Taken after the marker values are in place, so they belong to the expected state and only
    // the call below can cause a difference.
    const Snapshot before(sim);
    RecordingObserver observer;
    EXPECT_EQ(commitStore(sim.market, sim.session, c.store, &observer), c.result) << c.what;
    before.expectUnchanged(sim, c.what);
    EXPECT_TRUE(observer.events.empty()) << c.what;
  }
}

TEST(CommitStore, TakesTheSnapshotAndSubmitsTheWorkingDecisions) {
  SimulatedMarket sim = market(2);
  // A period other than the first shows that submittedPeriod is taken from the session and is not
  // merely a starting value.
  sim.session.currentPeriod = 5;
  sim.market.workingDecisions[2].advertising = Real6(1234);
  sim.market.storeRecords[2].totalSales = Real6(5555);
  // A negative figure checks that a store's losses reach the snapshot with their sign.
  sim.market.storeRecords[2].netWorth = Real6(-40);
  RecordingObserver observer;
  EXPECT_EQ(commitStore(sim.market, sim.session, 2, &observer), CommitResult::kCommitted);
  EXPECT_EQ(sim.market.submittedDecisions[2], sim.market.workingDecisions[2]);
  EXPECT_EQ(sim.market.storeRecords[2].submittedPeriod, 5);
  EXPECT_TRUE(sim.session.decisionsSubmitted[2]);
  // Committing store 2 must not count for store 1, because endPeriod relies on these flags to list
  // the stores that are missing.
  EXPECT_FALSE(sim.session.decisionsSubmitted[1]);
  EXPECT_EQ(sim.session.trend.trendSnapshot[2][kTrendTotalSales], Real6(5555));
  EXPECT_EQ(sim.session.trend.trendSnapshot[2][kTrendNetWorth], Real6(-40));
  EXPECT_EQ(observer.events, std::vector<std::string>{"committed 2"});
}

// The notice must fit in 79 characters, so its wording shrinks as the content grows. With +200, +3
// and loan 5000 the full sentence would take 86 characters; without "this period" it takes 74. The
// next step also drops "are applied", and when even that is too long a general sentence without
// figures is used.
TEST(CommitStore, SaysWhichStaffChangeAndLoanAreAppliedAgain) {
  struct Case {
    int staff134, staff2;
    double borrow, repay;
    int previous134, previous2;  // last period's; its loan and repayment are this one's
    const char* notice;
  };
  const Case cases[] = {
      {200, 0, 5000, 0, 200, 0,
       " Staff change +200 and loan 5000 are applied again this period (I to change)."},
      {0, -3, 0, 0, 0, -3, " Staff change -3 is applied again this period (I to change)."},
      {0, 0, 5000, 0, 0, 0, " Loan 5000 is applied again this period (I to change)."},
      {0, 0, 0, 1200, 0, 0, " Repayment 1200 is applied again this period (I to change)."},
      {200, 0, 0, 0, 150, 0, ""},  // a new staff change: entered, not carried
      {0, 0, 0, 0, 0, 0, ""},
      {200, 3, 5000, 0, 200, 3,
       " Staff changes +200 and +3, and loan 5000 are applied again (I to change)."},
      {-20, 3, 99999, 1200, -20, 3,
       " Staff changes -20 and +3, loan 99999 and repayment 1200 again (I to change)"},
      {-32768, -32768, 9999999, 9999999, -32768, -32768,
       " Staff changes or loans of last period are applied again (I to change)."},
  };
  for (const Case& c : cases) {
    DecisionRecord committed, previous;
    committed.staffChangeDepts134 = static_cast<std::int16_t>(c.staff134);
    committed.staffChangeDept2 = static_cast<std::int16_t>(c.staff2);
    // The loan and the repayment are made equal in both records, so in this table only the staff
    // changes can differ from last period. The case of 200 against 150 gives no notice for that
    // reason.
    committed.borrow = previous.borrow = Real6::fromDouble(c.borrow);
    committed.repayLoan = previous.repayLoan = Real6::fromDouble(c.repay);
    // The narrowing is exact for every value in the table: -32768, the most extreme one, is the
    // lowest number a 16-bit field holds.
    previous.staffChangeDepts134 = static_cast<std::int16_t>(c.previous134);
    previous.staffChangeDept2 = static_cast<std::int16_t>(c.previous2);
    const std::string notice = carriedOverNotice(committed, previous);
    EXPECT_EQ(notice, c.notice) << c.staff134 << " " << c.staff2 << " " << c.borrow;
    EXPECT_LE(notice.size(), 79u);
  }
  // A loan taken last period and not this one is not applied again.
  DecisionRecord committed, previous;
  // The opposite case to the table: the amount stands only in the previous record. The notice is
  // about what this period's decisions repeat, so a past loan alone gives an empty text.
  previous.borrow = 5000;
  EXPECT_EQ(carriedOverNotice(committed, previous), "");
}

TEST(EndPeriod, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    std::vector<int> committed;
    bool finished;
    PeriodEndResult::Kind kind;
    // The stores still to commit, in ascending order. A finished game is refused with an empty
    // list, even though its kind is also a refusal.
    std::vector<int> missing;
  };
  const Case cases[] = {
      {"none committed", {}, false, PeriodEndResult::Kind::kNotAllCommitted, {1, 2, 3}},
      {"store 2 missing", {1, 3}, false, PeriodEndResult::Kind::kNotAllCommitted, {2}},
      {"1 and 3 missing", {2}, false, PeriodEndResult::Kind::kNotAllCommitted, {1, 3}},
      {"game finished", {1, 2, 3}, true, PeriodEndResult::Kind::kGameFinished, {}},
  };
  for (const Case& c : cases) {
    SimulatedMarket sim = market(3);
    // The commits come before the finished flag is set, because commitStore refuses a finished
    // game. With the two steps swapped, the last case would have no commits and would no longer
    // show that the flag alone causes the refusal.
    for (int s : c.committed) commitStore(sim.market, sim.session, s);
    sim.session.gameFinished = c.finished;
    const Snapshot before(sim);
    RecordingObserver observer;
    const PeriodEndResult r = endPeriod(sim.market, sim.session, &observer);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.missingStores, c.missing) << c.what;
    before.expectUnchanged(sim, c.what);
    EXPECT_TRUE(observer.events.empty()) << c.what;
  }
}

struct PeriodEndFixture : ::testing::Test {
  // Area B with three stores at period 4, each deciding otherwise, so that no store's
  // figures can stand in for another's; the area's fourth slot and the other areas hold
  // markers.
  void SetUp() override {
    // The 28 slots are seven areas of four, so a store's slot is the zero-based area times 4 plus
    // the store number. Area B uses 5 to 8, and its three stores take 5, 6 and 7.
    for (int i = 1; i <= 28; ++i) {
      sim.market.activitySummaries[i].periodsFinished = 99;
      sim.market.activitySummaries[i].lastPlayedDate.assign("991231");
    }
    for (int s = 1; s <= 3; ++s) {
      DecisionRecord& d = sim.market.workingDecisions[s];
      // The three stores get advertising of 300, 600 and 900, a margin of 33, 36 and 39 percent,
      // and loans of 2000, 1000 and 0.
      d.advertising = Real6(300 * s);
      d.marginPercent[2] = Real6(30 + 3 * s);
      d.borrow = Real6(1000 * (3 - s));
    }
    sim.session.areaLetter = 'B';
    sim.session.currentPeriod = 4;
    // A selected store is needed here so that the tests can see the period end clear the selection
    // to 0.
    sim.session.currentStore = 2;
    sim.session.startDate = "261218";
    sim.session.startTime = " 945";
    // Must stay last. A commit copies the working decisions, so anything edited after it would not
    // be among the submitted ones that the period end works with.
    commitAll(sim);
  }
  SimulatedMarket sim = market(3);
};

TEST_F(PeriodEndFixture, ComputesRecordsAndMovesOn) {
  RecordingObserver observer;
  const PeriodEndResult r = endPeriod(sim.market, sim.session, &observer);
  EXPECT_EQ(r.kind, PeriodEndResult::Kind::kComputed);
  EXPECT_EQ(r.computedPeriod, 4);
  EXPECT_FALSE(r.lastPeriod);
  const auto& stores = sim.market.storeRecords;
  // These are preconditions of the loop below. If two stores had the same net worth, a slot filled
  // from the wrong store would still pass.
  ASSERT_NE(stores[1].netWorth, stores[2].netWorth);
  ASSERT_NE(stores[2].netWorth, stores[3].netWorth);
  ASSERT_NE(stores[1].netWorth, stores[3].netWorth);
  for (int s = 1; s <= 3; ++s) {
    const ActivitySummaryRecord& slot = sim.market.activitySummaries[4 + s];
    EXPECT_EQ(slot.periodsFinished, 4);
    EXPECT_EQ(slot.netWorth, sim.market.storeRecords[s].netWorth);
    EXPECT_FALSE(slot.netWorth.isZero());
    // The run's start stamp, not the moment of the period end.
    EXPECT_EQ(slot.lastPlayedDate.text(), "261218");
    EXPECT_EQ(slot.lastPlayedTime.text(), " 945");
    EXPECT_FALSE(sim.session.decisionsSubmitted[s]);
  }
  // The neighbours on both sides of the written slots: the first and last of area A, the unused
  // fourth of area B, the first of area C and the last of all.
  for (int i : {1, 4, 8, 9, 28}) {
    EXPECT_EQ(sim.market.activitySummaries[i].periodsFinished, 99) << "slot " << i;
    EXPECT_EQ(sim.market.activitySummaries[i].lastPlayedDate.text(), "991231") << "slot " << i;
  }
  EXPECT_EQ(sim.session.currentStore, 0);
  EXPECT_EQ(sim.session.currentPeriod, 5);
  EXPECT_FALSE(sim.session.gameFinished);
  // History runs from newest to oldest: the period just computed takes record 1 and pushes the
  // earlier one down to record 2.
  EXPECT_EQ(sim.market.historyRecords[1].periodNumber, 4);
  // The number depends on the area. Both areas tested fit six numbers to an area: B gives 1 * 6 +
  // 1 = 7, and G gives 6 * 6 + 1 = 37.
  EXPECT_EQ(sim.market.historyRecords[1].recordNumber, 7);
  EXPECT_EQ(sim.market.historyRecords[2].periodNumber, 1);  // the opening computation
  EXPECT_EQ(observer.events, std::vector<std::string>{"computed 4, now 5"});
}

TEST_F(PeriodEndFixture, RunsTheEnginesOneChain) {
  // Copied after the fixture's commits and before endPeriod, so the direct engine run and the
  // period end start from identical input.
  MarketState expected = sim.market;
  runEngineComputation(expected, 3, 4, 1);
  endPeriod(sim.market, sim.session);
  // Includes the fourth record, which has no store in this market and must also match. The
  // activity summaries are not compared, because endPeriod does its own bookkeeping there.
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(sim.market.storeRecords[s], expected.storeRecords[s]);
  EXPECT_EQ(sim.market.historyRecords, expected.historyRecords);
  EXPECT_EQ(sim.market.currentMarket, expected.currentMarket);
}

TEST_F(PeriodEndFixture, SetsEveryStoresIndicatorsAgainstItsSnapshot) {
  // Store 1's snapshot is far above anything it can reach, store 2's far below.
  for (int i = 1; i <= 4; ++i) {
    // Overwrites the snapshot taken by the fixture's commit. This has to happen after the commits
    // and before endPeriod, which compares the new figures with whatever is stored here.
    sim.session.trend.trendSnapshot[1][i] = Real6(1000000);
    sim.session.trend.trendSnapshot[2][i] = Real6(-1000000);
  }
  endPeriod(sim.market, sim.session);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(sim.session.trend.trendIndicator[1][i], kTrendDown);
    EXPECT_EQ(sim.session.trend.trendIndicator[2][i], kTrendUp);
    // Store 3 keeps its real snapshot, so its direction is left open. A period end gives up or
    // down; the equal sign belongs to the opening of a market.
    EXPECT_NE(sim.session.trend.trendIndicator[3][i], kTrendEqual);
    EXPECT_EQ(sim.session.trend.trendIndicator[4][i], '\0');
  }
}

TEST_F(PeriodEndFixture, AnAreaOutsideAToGStopsBeforeAnythingChanges) {
  // The characters directly after 'G' and directly before 'A', so both ends of the range are
  // checked.
  for (const char area : {'H', '@'}) {
    sim.session.areaLetter = area;
    const Snapshot before(sim);
    // The stores are all committed and the game is running, so the area is the only ground for
    // stopping. Since the throw leaves the state alone, the same market serves the next letter and
    // then the valid run below.
    EXPECT_THROW(endPeriod(sim.market, sim.session), FatalError) << area;
    before.expectUnchanged(sim, std::string(1, area));
  }
  sim.session.areaLetter = 'g';  // the last area, in either case
  endPeriod(sim.market, sim.session);
  // Area G has the zero-based number 6, so its third store uses slot 6 * 4 + 3 = 27.
  EXPECT_EQ(sim.market.activitySummaries[27].periodsFinished, 4);
  EXPECT_EQ(sim.market.activitySummaries[28].periodsFinished, 99);  // no fourth store
  EXPECT_EQ(sim.market.historyRecords[1].recordNumber, 37);
}

TEST(Trend, UpOnlyWhenTheNewFigureIsGreater) {
  MarketState m;
  TrendState t;
  StoreDetailRecord& r = m.storeRecords[2];
  r.totalSales = Real6(1000);
  r.grossMargin = Real6(300);
  r.netProfit = Real6(-50);
  r.netWorth = Real6(20000);
  // The snapshot holds copies of the figures. Changing the record through the reference afterwards
  // leaves the old values in place for setTrendIndicators to compare with.
  takeTrendSnapshot(m, t, 2);
  EXPECT_EQ(t.trendSnapshot[2][kTrendNetProfit], Real6(-50));

  r.totalSales = Real6(1000);  // unchanged: down, not '='
  r.grossMargin = Real6(301);  // greater
  r.netProfit = Real6(-49);    // greater (a smaller loss)
  r.netWorth = Real6(19999);   // smaller
  setTrendIndicators(m, t, 2);
  EXPECT_EQ(t.trendIndicator[2][kTrendTotalSales], kTrendDown);
  EXPECT_EQ(t.trendIndicator[2][kTrendGrossMargin], kTrendUp);
  EXPECT_EQ(t.trendIndicator[2][kTrendNetProfit], kTrendUp);
  EXPECT_EQ(t.trendIndicator[2][kTrendNetWorth], kTrendDown);
  // The snapshot is kept, and other stores are not touched.
  EXPECT_EQ(t.trendSnapshot[2][kTrendGrossMargin], Real6(300));
  EXPECT_EQ(t.trendIndicator[1][kTrendGrossMargin], '\0');
}

TEST(StartNewMarket, RefusesWhatTheRecordsCannotHold) {
  struct Case {
    int area, stores, length;
  };
  // Each case breaks one limit: the area runs from 0 to 6, the stores from 2 to 4, and the length
  // from 1 to 255. The last case pairs the highest valid area and store count with 256, one more
  // than the byte in the slot can hold.
  const Case cases[] = {{-1, 2, 12}, {7, 2, 12}, {0, 1, 12}, {0, 5, 12}, {0, 2, 0}, {6, 4, 256}};
  for (const Case& c : cases) {
    MarketState m;
    SessionState s;
    const MarketState before = m;
    const NewMarket choice{c.area, c.stores, {}, c.length};
    EXPECT_EQ(startNewMarket(m, s, choice), StartResult::kInvalid)
        << c.area << " " << c.stores << " " << c.length;
    EXPECT_EQ(m, before);
    EXPECT_EQ(s.storeCount, 0);
  }
}

TEST(StartNewMarket, TakesTheSessionAndTheAreasSlots) {
  MarketState m;
  // A marker in all the slots. Those of the new market are reset to 0, and those around them must
  // still hold 7.
  for (int i = 1; i <= 28; ++i) m.activitySummaries[i].periodsFinished = 7;
  SessionState s;
  s.startDate = "930303";
  s.startTime = " 905";
  s.gameFinished = true;  // of the market shown before
  NewMarket choice{2, 3, {}, 14};
  choice.managerName[1] = "Ann";
  choice.managerName[3] = "A name much longer than sixteen";
  ASSERT_EQ(startNewMarket(m, s, choice), StartResult::kStarted);

  EXPECT_EQ(s.areaLetter, 'C');
  EXPECT_EQ(s.storeCount, 3);
  EXPECT_EQ(s.currentPeriod, 1);
  EXPECT_EQ(s.gameLength, 14);
  EXPECT_FALSE(s.continuingMarket);
  EXPECT_FALSE(s.gameFinished);
  // Names are kept at a fixed 16 characters: shorter ones are padded with spaces and longer ones
  // are cut.
  EXPECT_EQ(s.managerName[1], "Ann             ");
  EXPECT_EQ(s.managerName[2], std::string(16, ' '));  // an empty entry
  EXPECT_EQ(s.managerName[3], "A name much long");
  EXPECT_EQ(s.managerName[4], std::string(16, ' '));
  for (int k = 1; k <= 3; ++k) {
    // Area 2 is C, whose slots begin at 2 * 4 + 1 = 9, so the three stores use 9, 10 and 11.
    const ActivitySummaryRecord& slot = m.activitySummaries[8 + k];
    EXPECT_EQ(slot.numberOfStores, 3);
    EXPECT_EQ(slot.periodsInGame, 14);
    EXPECT_EQ(slot.periodsFinished, 0);
    EXPECT_EQ(slot.areaLetter, 'C');
    EXPECT_EQ(slot.startDate.text() + slot.startTime.text(), "930303 905");
    EXPECT_EQ(slot.lastPlayedDate.text() + slot.lastPlayedTime.text(), "930303 905");
    EXPECT_EQ(slot.managerName.text(), s.managerName[k]);
    EXPECT_EQ(slot.gameFinished, 'N');
    EXPECT_EQ(slot.winner, 'N');
  }
  EXPECT_EQ(m.activitySummaries[12].periodsFinished, 7);  // the area's fourth slot
  EXPECT_EQ(m.activitySummaries[8].periodsFinished, 7);
}

TEST(NewMarketArea, ByTheSessionsStartStamp) {
  MarketState m;
  SessionState s;
  s.startDate = "930303";
  s.startTime = " 905";
  for (int a = 0; a < 7; ++a) {
    ActivitySummaryRecord& first = m.activitySummaries[a * 4 + 1];
    // continueMarket treats an area with a length of 0 as inactive. Giving all seven areas a
    // length leaves only their stamps to decide between them.
    first.periodsInGame = 12;
    first.lastPlayedDate.assign(a == 4 ? "930301" : "930302");
    first.lastPlayedTime.assign("1200");
  }
  EXPECT_EQ(newMarketArea(m, s), 4);  // the least recently played
  s.startDate = "930301";
  // Area 4 was last played on the same day at 1200, two hours after this start, and the others a
  // day later. This makes the time of day count as well as the date.
  s.startTime = "1000";
  EXPECT_EQ(newMarketArea(m, s), std::nullopt);  // every stamp is later than now
}

TEST(ContinueMarket, ByTheAreasFirstSlot) {
  struct Case {
    char letter;
    int stores, periodsInGame;
    char finished;
    ContinueResult result;
  };
  // The letter is judged first and may be in either case. A store count or length of 0 means an
  // inactive area, while counts such as 1 or 9, outside 2 to 4, mean a damaged one. A finished
  // game can still be continued.
  const Case cases[] = {
      {'b', 3, 12, 'N', ContinueResult::kContinued},
      {'B', 4, 20, 'Y', ContinueResult::kContinued},
      {'H', 3, 12, 'N', ContinueResult::kNotAnArea},
      {'1', 3, 12, 'N', ContinueResult::kNotAnArea},
      {'B', 0, 12, 'N', ContinueResult::kInactiveArea},
      {'B', 3, 0, 'N', ContinueResult::kInactiveArea},
      {'B', 1, 12, 'N', ContinueResult::kDamagedArea},
      {'B', 9, 12, 'N', ContinueResult::kDamagedArea},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " " + std::to_string(c.stores));
    MarketState m;
    for (int k = 1; k <= 4; ++k) {
      ActivitySummaryRecord& slot = m.activitySummaries[4 + k];
      slot.numberOfStores = static_cast<std::uint8_t>(c.stores);
      slot.periodsInGame = static_cast<std::uint8_t>(c.periodsInGame);
      // Six finished periods make the seventh the current one when the market is continued.
      slot.periodsFinished = 6;
      slot.gameFinished = c.finished;
      slot.managerName.assign("Manager " + std::to_string(k));
    }
    SessionState s;
    // A name left in the session must be replaced by blanks when the continued market has no
    // fourth store, or it would be shown as a manager of this one.
    s.managerName[4] = "of an earlier market";
    const std::int16_t storesBefore = s.storeCount;
    EXPECT_EQ(continueMarket(m, s, c.letter), c.result);
    if (c.result != ContinueResult::kContinued) {
      EXPECT_EQ(s.storeCount, storesBefore);
      EXPECT_FALSE(s.continuingMarket);
      continue;
    }
    EXPECT_EQ(s.areaLetter, 'B');
    EXPECT_EQ(s.storeCount, c.stores);
    EXPECT_EQ(s.gameLength, c.periodsInGame);
    EXPECT_EQ(s.currentPeriod, 7);
    EXPECT_TRUE(s.continuingMarket);
    EXPECT_EQ(s.gameFinished, c.finished == 'Y');
    EXPECT_EQ(s.managerName[c.stores], "Manager " + std::to_string(c.stores) + "       ");
    if (c.stores < 4) {
      EXPECT_EQ(s.managerName[4], std::string(16, ' '));  // no fourth store
    }
  }
}

TEST(OpenMarket, ANewMarketGetsItsOpeningComputationAndNoBookkeeping) {
  MarketState m;
  m.factors = testing::shippedFactors();
  SessionState s;
  s.startDate = "930303";
  s.startTime = " 905";
  NewMarket choice{0, 2, {}, 12};
  ASSERT_EQ(startNewMarket(m, s, choice), StartResult::kStarted);
  // Set after startNewMarket, which resets this count to 0. The opening computation is not a
  // played period, so openMarket must leave the 42 alone.
  m.activitySummaries[1].periodsFinished = 42;  // as a marker
  const auto slots = m.activitySummaries;
  s.decisionsSubmitted[1] = true;  // left from an earlier market
  s.currentStore = 2;
  RecordingObserver observer;
  openMarket(m, s, &observer);

  EXPECT_EQ(m.activitySummaries, slots);
  EXPECT_FALSE(s.decisionsSubmitted[1]);
  EXPECT_EQ(s.currentStore, 0);
  // The opening computation is stored as period 1 in the newest history record, and record 2 stays
  // empty because nothing came before it.
  EXPECT_EQ(m.historyRecords[1].periodNumber, 1);
  EXPECT_EQ(m.historyRecords[2].periodNumber, 0);
  // Equal stores share the market equally and have results.
  EXPECT_EQ(m.storeRecords[1].totalSales, m.storeRecords[2].totalSales);
  EXPECT_GT(m.storeRecords[1].totalSales, Real6(1000));
  EXPECT_EQ(m.historyRecords[1].storeSales[1], m.storeRecords[1].totalSales);
  EXPECT_TRUE(m.historyRecords[1].storeSales[3].isZero());
  for (int i = 1; i <= 4; ++i) {
    // Nothing has been played yet, so there is no direction to show. The snapshot is taken from
    // the opening results themselves.
    EXPECT_EQ(s.trend.trendIndicator[1][i], kTrendEqual);
    EXPECT_EQ(s.trend.trendSnapshot[2], trendMeasures(m.storeRecords[2]));
  }
  EXPECT_EQ(observer.events, std::vector<std::string>{"started A"});
}

TEST(OpenMarket, AContinuedMarketPlaysOnAsLoaded) {
  MarketState m;
  m.factors = testing::shippedFactors();
  // An odd amount that a new computation would be expected to disturb, so it helps to show that
  // the loaded figures are used as they are.
  m.storeRecords[1].cash = Real6(321);
  for (int s = 1; s <= 2; ++s) {  // stores that differ in each of the four measures
    m.storeRecords[s].totalSales = Real6(9000 + s);
    m.storeRecords[s].grossMargin = Real6(3000 - s);
    m.storeRecords[s].netProfit = Real6(-40 * s);
    m.storeRecords[s].netWorth = Real6(20000 + 7 * s);
  }
  m.historyRecords[1].periodNumber = 6;
  m.historyRecords[1].marketTotalSales = Real6(5000);
  SessionState s;
  s.areaLetter = 'D';
  s.storeCount = 2;
  s.currentPeriod = 7;
  s.continuingMarket = true;
  s.decisionsSubmitted[2] = true;
  const MarketState loaded = m;
  openMarket(m, s);
  EXPECT_EQ(m.storeRecords, loaded.storeRecords);
  // The current market is restored from the newest history record, not computed again.
  EXPECT_EQ(m.currentMarket, loaded.historyRecords[1]);
  EXPECT_FALSE(s.decisionsSubmitted[2]);
  for (int store = 1; store <= 2; ++store) {
    EXPECT_EQ(s.trend.trendSnapshot[store], trendMeasures(m.storeRecords[store])) << store;
  }
}

TEST(FinishGame, OnlyAFinishedGameIsRankedAndMarked) {
  SimulatedMarket sim = market(3);
  const Snapshot before(sim);
  // Without the finished flag there is no ranking, and the caller must be ready for an empty
  // result.
  EXPECT_EQ(finishGame(sim.market, sim.session), std::nullopt);
  before.expectUnchanged(sim, "not finished");

  sim.session.gameFinished = true;
  // A selected store, so that the reset to 0 can be seen.
  sim.session.currentStore = 2;
  sim.market.storeRecords[1].netWorth = Real6(500);
  sim.market.storeRecords[2].netWorth = Real6(900);
  sim.market.storeRecords[3].netWorth = Real6(900);  // a tie: the lower store number wins
  RecordingObserver observer;
  const std::optional<Ranking> r = finishGame(sim.market, sim.session, &observer);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->winnerStore, 2);
  // The order is indexed by rank, starting at 1, and holds store numbers. Net worths of 500, 900
  // and 900 give 2, 3, 1.
  EXPECT_EQ(r->rankOrder[1], 2);
  EXPECT_EQ(r->rankOrder[2], 3);
  EXPECT_EQ(r->rankOrder[3], 1);
  EXPECT_EQ(sim.session.currentStore, 0);
  for (int k = 1; k <= 3; ++k) {
    const ActivitySummaryRecord& slot = sim.market.activitySummaries[k];
    EXPECT_EQ(slot.netWorth, sim.market.storeRecords[k].netWorth);
    EXPECT_EQ(slot.gameFinished, 'Y');
    EXPECT_EQ(slot.winner, k == 2 ? 'Y' : 'N');
  }
  EXPECT_EQ(sim.market.activitySummaries[4].gameFinished, '\0');
  EXPECT_EQ(observer.events, std::vector<std::string>{"finished, winner 2"});
}

TEST(AWholeGame, NinePeriodsThenOnlyTheEnd) {
  MarketState m;
  m.factors = testing::shippedFactors();
  SessionState s;
  s.startDate = "930303";
  s.startTime = " 905";
  RecordingObserver observer;
  ASSERT_EQ(startNewMarket(m, s, NewMarket{0, 2, {}, 9}), StartResult::kStarted);
  openMarket(m, s, &observer);
  std::vector<std::string> expected{"started A"};
  for (int p = 1; p <= 9; ++p) {
    // Store 2 commits before store 1 to show that the order of commits within a period is free.
    EXPECT_EQ(commitStore(m, s, 2, &observer), CommitResult::kCommitted);
    EXPECT_EQ(commitStore(m, s, 1, &observer), CommitResult::kCommitted);
    const PeriodEndResult r = endPeriod(m, s, &observer);
    EXPECT_EQ(r.computedPeriod, p);
    EXPECT_EQ(r.lastPeriod, p == 9);
    expected.push_back("committed 2");
    expected.push_back("committed 1");
    expected.push_back("computed " + std::to_string(p) + ", now " + std::to_string(p + 1));
  }
  EXPECT_TRUE(s.gameFinished);
  // The period still advances after the last one, so a game of 9 periods ends with 10 as the
  // current period, and the finished flag is what stops further play.
  EXPECT_EQ(s.currentPeriod, 10);
  EXPECT_EQ(m.activitySummaries[1].periodsFinished, 9);
  // The observer is passed to both refused calls, yet nothing is added to the expected list, so
  // any event from them would fail the final comparison.
  EXPECT_EQ(commitStore(m, s, 1, &observer), CommitResult::kGameFinished);
  EXPECT_EQ(endPeriod(m, s, &observer).kind, PeriodEndResult::Kind::kGameFinished);
  ASSERT_TRUE(finishGame(m, s, &observer));
  // Ending the last period only sets the flag; this event comes from finishGame. The winner is
  // worked out by rankStores, so the test does not depend on particular results of the engine.
  expected.push_back("finished, winner " + std::to_string(rankStores(m, 2).winnerStore));
  EXPECT_EQ(observer.events, expected);
}

}  // namespace
}  // namespace blax
