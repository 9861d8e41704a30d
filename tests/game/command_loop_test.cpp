#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/kit.h"
#include "game/main_screen.h"
#include "platform/scan_codes.h"
#include "tests/game/game_fixture.h"

namespace blax::testing {
namespace {

struct LoopFixture : GameFixture {
  LoopFixture(std::string_view script, int stores) : GameFixture(script) {
    newMarketInMemory(stores);
    drawMainScreen(kit(), session());
  }
  // Runs the command loop; true when it ended (quit confirmed), false when it waited for
  // a key after the script.
  bool loop() {
    try {
      game.commandLoop();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
};

TEST(CommandLoop, RefusalsShowTheirMessageAndWait) {
  struct Case {
    const char* script;
    int stores;
    bool finished;
    const char* message;
  };
  const Case cases[] = {
      {"R", 2, false, "Store No. ? "},
      {"B", 2, false, "Store No. ? "},
      {"I", 2, false, "Store No. ? "},
      {"F10", 2, false, "Store No. ? "},
      {"F3", 2, false, "Inactive store."},
      {"F4", 3, false, "Inactive store."},
      {"I", 2, true, "Game FINISHED. Further decision input not accepted."},
      {"F1 F10", 2, true, "Game FINISHED. Further decision input not accepted."},
      {"End", 2, true, "Game FINISHED. Further decision input not accepted."},
      {"End x", 2, true, "You may review the final results or press ESC for EXIT."},
      {"F1 F10 x F10", 2, false, "Decision Input for STORE 1 already Submitted for PERIOD  1. "},
      {"F1 F10", 2, false, "Decision Data for Store No. 1 now READY for COMPUTE ..."},
      {"End", 3, false, "Store No. 1 not finished, decision submit required."},
      {"End x", 3, false, "Store No. 2 not finished, decision submit required."},
      {"F2 F10 x End", 2, false, "Store No. 1 not finished, decision submit required."},
  };
  for (const Case& c : cases) {
    LoopFixture f(c.script, c.stores);
    f.session().gameFinished = c.finished;
    EXPECT_FALSE(f.loop()) << c.script;
    const std::string message(c.message);
    EXPECT_EQ(f.text(1, 25, static_cast<int>(message.size())), message) << c.script;
    EXPECT_EQ(f.text(77, 25, 3), "***") << c.script;
  }
}

TEST(CommandLoop, F10SaysAStaffChangeAndLoanAppliedAgainAndTheNoticeStaysUntilEnd) {
  const std::string notice =
      " Staff change +200 and loan 5000 are applied again this period (I to change).";
  struct Case {
    const char* script;
    const char* row25;  // from column 1
  };
  const Case cases[] = {
      // Period 1 takes them as entered: no notice.
      {"F1 F10 x", ""},
      // Period 2 applies them again without the form being opened: said after the READY
      // message, and still there after another store is selected.
      {"F1 F10 x F2 F10 x End x F1 F10 x", notice.c_str()},
      {"F1 F10 x F2 F10 x End x F1 F10 x F2", notice.c_str()},
  };
  for (const Case& c : cases) {
    LoopFixture f(c.script, 2);
    DecisionRecord& d = f.market().workingDecisions[1];
    d.staffChangeDepts134 = 200;
    d.borrow = 5000;
    EXPECT_FALSE(f.loop()) << c.script;
    EXPECT_EQ(f.messageLine(), c.row25) << c.script;
  }
}

TEST(CommandLoop, AltWithAFunctionKeyDoesNothingOnTheMainScreen) {
  // Not F2's store selection nor F10's commit.
  LoopFixture f("F1 Alt+F2 Alt+F10 Alt+F1 Alt+F4", 2);
  EXPECT_FALSE(f.loop());
  EXPECT_EQ(f.session().currentStore, 1);
  EXPECT_FALSE(f.session().decisionsSubmitted[1]);
  EXPECT_EQ(f.messageLine(), "");
}

TEST(CommandLoop, TheKeyThatDismissesAMessageIsTheNextCommand) {
  LoopFixture f("R F2", 2);
  EXPECT_FALSE(f.loop());
  EXPECT_EQ(f.session().currentStore, 2);
  EXPECT_EQ(f.text(35, 19, 1), "2");
  EXPECT_EQ(f.text(27, 21, 5), "Bob  ");
}

TEST(CommandLoop, StoreKeysByStoreCount) {
  struct Case {
    const char* script;
    int stores;
    int selected;
  };
  const Case cases[] = {{"F3", 3, 3}, {"F4", 4, 4}, {"F3", 4, 3}, {"F2 F4 x", 3, 2}};
  for (const Case& c : cases) {
    LoopFixture f(c.script, c.stores);
    EXPECT_FALSE(f.loop());
    EXPECT_EQ(f.session().currentStore, c.selected) << c.script;
  }
}

TEST(CommandLoop, OtherKeysAreIgnoredWithoutMessage) {
  LoopFixture f("F1 a Enter F5 Space", 2);
  EXPECT_FALSE(f.loop());
  EXPECT_EQ(f.session().currentStore, 1);
  EXPECT_EQ(f.messageLine(), "");
}

TEST(CommandLoop, StoreEndCommitsTheWorkingDecisions) {
  LoopFixture f("F2 F10", 2);
  f.market().workingDecisions[2].advertising = Real6(1234);
  f.market().storeRecords[2].totalSales = Real6(5555);
  EXPECT_FALSE(f.loop());
  EXPECT_TRUE(f.session().decisionsSubmitted[2]);
  EXPECT_FALSE(f.session().decisionsSubmitted[1]);
  EXPECT_EQ(f.market().submittedDecisions[2], f.market().workingDecisions[2]);
  EXPECT_EQ(f.market().storeRecords[2].submittedPeriod, 1);
  EXPECT_EQ(f.game.trend().trendSnapshot[2][1], Real6(5555));
  EXPECT_EQ(f.hp.charAt(18, 11), cp437::kCheckMark);
  EXPECT_EQ(f.attr(18, 11), 0x14);
}

TEST(CommandLoop, SecondStoreEndInAPeriodChangesNothing) {
  LoopFixture f("x x", 2);
  f.session().currentStore = 1;
  f.game.executeCommand(scan::kF10);
  const DecisionRecord committed = f.market().submittedDecisions[1];
  const Real6 snapshot = f.game.trend().trendSnapshot[1][1];
  f.market().workingDecisions[1].borrow = Real6(99);
  f.market().storeRecords[1].totalSales = Real6(777);
  f.game.executeCommand(scan::kF10);
  EXPECT_EQ(f.market().submittedDecisions[1], committed);
  EXPECT_EQ(f.game.trend().trendSnapshot[1][1], snapshot);
  EXPECT_EQ(f.hp.scriptRemaining(), 0u);  // the second F10 waited on its message
}

TEST(CommandLoop, PeriodEndComputesAndAdvances) {
  LoopFixture f("F1 F10 x F2 F10 x End", 2);
  EXPECT_FALSE(f.loop());
  const std::string done = "Decision Evaluation for Period  1 now Completed for Review.";
  EXPECT_EQ(f.text(1, 25, static_cast<int>(done.size())), done);
  ASSERT_EQ(f.hp.speaker().tones.size(), 1u);
  EXPECT_EQ(f.hp.speaker().tones[0], (Tone{400, 500}));
  EXPECT_EQ(f.text(35, 19, 1), " ");
  EXPECT_EQ(f.attr(35, 19), 0x77);

  LoopFixture g("F1 F10 x F2 F10 x End x", 2);
  EXPECT_FALSE(g.loop());
  EXPECT_EQ(g.session().currentPeriod, 2);
  EXPECT_EQ(g.session().currentStore, 0);
  EXPECT_FALSE(g.session().decisionsSubmitted[1]);
  EXPECT_FALSE(g.session().decisionsSubmitted[2]);
  EXPECT_FALSE(g.session().gameFinished);
  EXPECT_EQ(g.text(34, 18, 2), " 2");
  EXPECT_EQ(g.attr(24, 19), 0xF8);
  // No store selected: no check marks and no arrows of the last store shown.
  for (int row : {9, 11}) EXPECT_EQ(g.text(18, row, 1), " ");
  for (int x : {27, 42, 56, 69}) {
    EXPECT_EQ(g.hp.charAt(x, 5), '=');
    EXPECT_EQ(g.attr(x, 5), 0x71);
  }
  EXPECT_EQ(g.market().activitySummaries[1].periodsFinished, 1);
  EXPECT_EQ(g.market().activitySummaries[2].lastPlayedDate.text(), "930303");
  // The new arrows show once a store is selected.
  const char mark = g.game.trend().trendIndicator[1][4];
  EXPECT_TRUE(mark == kTrendUp || mark == kTrendDown);
}

// The turns the loop makes, as an observer of the game hears of them.
struct TurnLog : TurnObserver {
  void onCommitted(const MarketState&, const SessionState&, int store) override {
    events.push_back("committed " + std::to_string(store));
  }
  void onComputed(const MarketState&, const SessionState&, int period) override {
    events.push_back("computed " + std::to_string(period));
  }
  void onGameFinished(const MarketState&, const SessionState&, const Ranking&) override {
    events.push_back("finished");
  }
  void onSessionEnded(const MarketState&, const SessionState&, bool saved) override {
    events.push_back(saved ? "saved" : "not saved");
  }
  std::vector<std::string> events;
};

TEST(CommandLoop, TellsTheTurnObserverOfEveryTurn) {
  // A refused commit and a refused period end are no turns.
  LoopFixture f("F1 F10 x F10 x End x F2 F10 x End x Esc y x n", 2);
  f.session().gameLength = 1;
  TurnLog log;
  f.game.observeTurns(&log);
  EXPECT_TRUE(f.loop());
  f.game.endSession();  // the END OF GAME screen's key, then N to the save question
  EXPECT_EQ(log.events, (std::vector<std::string>{"committed 1", "committed 2", "computed 1",
                                                  "finished", "not saved"}));
}

TEST(CommandLoop, TheLastPeriodFinishesTheGame) {
  LoopFixture f("F1 F10 x F2 F10 x End x F2 B End", 2);
  f.session().gameLength = 1;
  EXPECT_FALSE(f.loop());
  EXPECT_TRUE(f.session().gameFinished);
  EXPECT_EQ(f.session().currentPeriod, 2);
  // Store selection and the reports still work: the report came and went.
  EXPECT_EQ(f.session().currentStore, 2);
  EXPECT_EQ(f.text(6, 3, 11), " BLAX INC. ");
}

TEST(CommandLoop, AfterTheLastPeriodTheGameSaysItIsOver) {
  const std::string over =
      "GAME OVER: that was the last period.  Press ESC, then Y, for END OF GAME.";
  {
    // Shown after the period's own message, waiting for its key like it.
    LoopFixture waiting("F1 F10 x F2 F10 x End", 2);
    waiting.session().gameLength = 1;
    EXPECT_FALSE(waiting.loop());
    EXPECT_EQ(waiting.text(1, 25, 60),
              "Decision Evaluation for Period  1 now Completed for Review. ");
    LoopFixture f("F1 F10 x F2 F10 x End x", 2);
    f.session().gameLength = 1;
    EXPECT_FALSE(f.loop());
    EXPECT_EQ(f.text(1, 25, static_cast<int>(over.size())), over);
    EXPECT_EQ(f.text(77, 25, 3), "***");
    EXPECT_EQ(f.attr(1, 25), 0x74);
  }
  {
    // Esc then leads to the quit question, whose Y ends the loop for the END OF GAME screen.
    LoopFixture f("F1 F10 x F2 F10 x End x Esc y", 2);
    f.session().gameLength = 1;
    EXPECT_TRUE(f.loop());
  }
  {
    // Not after an earlier period.
    LoopFixture f("F1 F10 x F2 F10 x End x", 2);
    f.session().gameLength = 2;
    EXPECT_FALSE(f.loop());
    EXPECT_EQ(f.messageLine(), "");
  }
}

TEST(CommandLoop, HistogramKeyDoesNothingWithoutThePicture) {
  for (bool mono : {false, true}) {
    LoopFixture before("F1", 2);
    EXPECT_FALSE(before.loop());
    LoopFixture f("F1 H", 2);
    f.session().monochrome = mono;
    f.session().pictureShown = mono;  // monochrome: nothing even with the picture
    EXPECT_FALSE(f.loop());
    EXPECT_EQ(f.hp.screen().cells(), before.hp.screen().cells());
  }
}

TEST(CommandLoop, HistogramKeyWithThePicture) {
  {
    LoopFixture f("H F2", 2);  // no store: asked for one, and F2 then selects it
    f.session().pictureShown = true;
    EXPECT_FALSE(f.loop());
    EXPECT_EQ(f.session().currentStore, 2);
    EXPECT_EQ(f.hp.vga().mode(), Vga::kColourText);
  }
  {
    LoopFixture f("F1 H End", 2);
    f.session().pictureShown = true;
    f.session().savedTextMode = Vga::kColourText;
    f.kit().hideCursor();
    EXPECT_FALSE(f.loop());
    EXPECT_EQ(f.hp.vga().mode(), Vga::kColourText);
    EXPECT_FALSE(f.hp.screen().cursorVisible());
    // The clock runs again where the main screen has it, at the time of day.
    EXPECT_TRUE(f.kit().clockInstalled());
    EXPECT_TRUE(f.session().clockStarted);
    EXPECT_EQ(f.text(70, 24, 9), "  9:05:07");
    EXPECT_EQ(f.attr(71, 24), 0x1A);
    EXPECT_EQ(f.text(6, 3, 11), " BLAX INC. ");  // the main screen again
    EXPECT_EQ(f.text(35, 19, 1), "1");
  }
}

TEST(CommandLoop, QuitQuestion) {
  {
    // Only Y or N answer; N goes back to the loop, which reads F2 next.
    LoopFixture f("F1 Esc x Enter n F2", 2);
    EXPECT_FALSE(f.loop());
    EXPECT_EQ(f.session().currentStore, 2);
  }
  {
    LoopFixture f("Esc Y", 2);
    EXPECT_TRUE(f.loop());
    EXPECT_EQ(f.hp.scriptRemaining(), 0u);
  }
  {
    LoopFixture f("Esc", 2);
    EXPECT_FALSE(f.loop());
    EXPECT_EQ(f.text(1, 25, 13), " Quit (Y/N) ?");
  }
}

TEST(CommandLoop, EscInAScreenAsksAndNReturnsWithTheStoreSelected) {
  LoopFixture f("F1 I Esc n", 2);
  EXPECT_FALSE(f.loop());
  EXPECT_EQ(f.session().currentStore, 1);
  EXPECT_EQ(f.text(6, 3, 11), " BLAX INC. ");  // the main screen again
  EXPECT_EQ(f.text(35, 19, 1), "1");

  LoopFixture g("F1 I Esc y", 2);
  EXPECT_TRUE(g.loop());
}

}  // namespace
}  // namespace blax::testing
