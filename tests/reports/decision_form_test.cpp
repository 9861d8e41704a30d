#include "reports/decision_form.h"

#include <gtest/gtest.h>

#include <optional>

#include "console/kit.h"
#include "report_screen.h"

namespace blax::testing {
namespace {

// Enters to skip from row 5 to the given row.
std::string skipTo(int row) {
  std::string keys;
  for (int r = 5; r < row; ++r) keys += " Enter";
  return keys;
}

// The form for store 1 of the fixture market (two stores).
struct FormFixture : ReportScreen {
  explicit FormFixture(const std::string& script) : ReportScreen(script.c_str(), 2) {}
  // Runs the form; true when it returned (how it was left is in `exit`), false when it
  // still waited for a key.
  bool run() {
    try {
      exit = runDecisionForm(kit, session, market);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  std::optional<ScreenExit> exit;
  DecisionRecord& working() { return market.workingDecisions[1]; }
  // The message line's text without the blanks after it.
  std::string messageLine() const {
    std::string line = at(1, 25, 79);
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
};

TEST(DecisionForm, MatchesItsGoldenScreen) {
  // Both columns: the submitted decisions (LAST) and the working ones (CURRENT).
  FormFixture f("End");
  f.market.submittedDecisions[1].marginPercent[1] = Real6::fromDouble(38.25);
  f.working().marginPercent[1] = Real6::fromDouble(40.5);
  f.market.submittedDecisions[1].goodsOrdered[2] = Real6(12500);
  f.working().saleItems[3] = 4;
  f.working().staffChangeDepts134 = -2;
  f.working().repayLoan = Real6(700);
  ASSERT_TRUE(f.run());
  EXPECT_TRUE(f.matchesGolden("decision_form"));
}

TEST(DecisionForm, StartKeysOtherThanEnterEndEscAreIgnored) {
  FormFixture f("a F1 Esc");
  ASSERT_TRUE(f.run());
  EXPECT_EQ(f.exit, ScreenExit::kQuit);
}

TEST(DecisionForm, EighteenEntersVisitEveryRowAndChangeNothing) {
  const std::string script = "Enter" + skipTo(23) + " 7 Enter End";
  FormFixture f(script);
  const DecisionRecord before = f.working();
  const DecisionRecord submitted = f.market.submittedDecisions[1];
  ASSERT_TRUE(f.run());
  // After the eighteen Enters the field loop is back on row 5: "7" is read as a margin.
  DecisionRecord expected = before;
  expected.marginPercent[1] = Real6(7);
  EXPECT_EQ(f.working(), expected);
  EXPECT_EQ(f.market.submittedDecisions[1], submitted);
  EXPECT_EQ(f.exit, ScreenExit::kBack);
}

TEST(DecisionForm, MarginTextsAcceptedAndRefused) {
  struct Case {
    const char* text;
    bool accepted;
    double value;
  };
  const Case cases[] = {{"40.5", true, 40.5}, {"4.5", true, 4.5}, {"40", true, 40},
                        {"99.9", true, 99.9}, {"0", true, 0},     {"100", false, 0},
                        {"-1", false, 0},     {".5", false, 0},   {"40.", false, 0},
                        {"4.55", false, 0},   {"x1", false, 0}};
  for (const Case& c : cases) {
    FormFixture f(std::string("Enter \"") + c.text + "\" Enter");
    const Real6 before = f.working().marginPercent[1];
    EXPECT_FALSE(f.run());  // accepted: waits on row 6; refused: waits on the message
    if (c.accepted) {
      EXPECT_EQ(f.working().marginPercent[1], Real6::fromDouble(c.value)) << c.text;
      EXPECT_EQ(f.messageLine().substr(0, 5), " Use ") << c.text;
      EXPECT_EQ(f.at(66, 5, 10), "      __._") << c.text;
      EXPECT_EQ(f.at(72, 6, 1), "\x19") << c.text;  // the marker of the next row's field
    } else {
      EXPECT_EQ(f.working().marginPercent[1], before) << c.text;
      EXPECT_EQ(f.at(1, 25, 12), " INPUT ERROR") << c.text;
      EXPECT_EQ(f.at(77, 25, 3), "***") << c.text;
    }
  }
}

TEST(DecisionForm, MoneyTextsAcceptedAndRefused) {
  struct Case {
    const char* text;
    bool accepted;
    double value;
  };
  const Case cases[] = {{"999999", true, 999999}, {"1e5", true, 100000}, {"12.5", true, 12.5},
                        {"0", true, 0},           {"-5", false, 0},      {"1e6", false, 0},
                        {"9e37", false, 0},       {"1e99", false, 0},    {"5x", false, 0}};
  for (const Case& c : cases) {
    FormFixture f("Enter" + skipTo(9) + " '" + c.text + "' Enter");
    const Real6 before = f.working().goodsOrdered[1];
    EXPECT_FALSE(f.run());
    if (c.accepted) {
      EXPECT_EQ(f.working().goodsOrdered[1], Real6::fromDouble(c.value)) << c.text;
    } else {
      EXPECT_EQ(f.working().goodsOrdered[1], before) << c.text;
      EXPECT_EQ(f.at(1, 25, 12), " INPUT ERROR") << c.text;
    }
  }
}

TEST(DecisionForm, EveryRowStoresIntoItsField) {
  // Each row gets a value; the last Enter on row 22 wraps to row 5, where End leaves.
  FormFixture f(
      "Enter '11' Enter '12.5' Enter '13' Enter '14' Enter '1000' Enter '2000' Enter '3000' "
      "Enter '4000' Enter 1 2 3 4 '500' Enter '2.5' Enter 2 Enter '-1' Enter '800' Enter '900' "
      "Enter End");
  f.market.storeRecords[1].staffDept2 = 5;
  f.market.storeRecords[1].staffDepts134 = 5;
  ASSERT_TRUE(f.run());
  const DecisionRecord& d = f.working();
  EXPECT_EQ(d.marginPercent[1], Real6(11));
  EXPECT_EQ(d.marginPercent[2], Real6::fromDouble(12.5));
  EXPECT_EQ(d.marginPercent[4], Real6(14));
  EXPECT_EQ(d.goodsOrdered[1], Real6(1000));
  EXPECT_EQ(d.goodsOrdered[4], Real6(4000));
  EXPECT_EQ(d.saleItems[1], 1);
  EXPECT_EQ(d.saleItems[4], 4);
  EXPECT_EQ(d.advertising, Real6(500));
  EXPECT_EQ(d.promotionsPercent, Real6::fromDouble(2.5));
  EXPECT_EQ(d.staffChangeDept2, 2);
  EXPECT_EQ(d.staffChangeDepts134, -1);
  EXPECT_EQ(d.borrow, Real6(800));
  EXPECT_EQ(d.repayLoan, Real6(900));
  EXPECT_EQ(f.at(60, 22, 6), "   900");
  // The submitted copy is never written by the form.
  EXPECT_NE(f.market.submittedDecisions[1], d);
}

TEST(DecisionForm, ArrowsWrapAround) {
  // Up on row 5 goes to row 22; after row 22 comes row 5; Down on row 22 goes to row 5.
  FormFixture f("Shift:00 Enter Up '500' Enter '30' Enter Up Up Down Down 9 Enter End");
  ASSERT_TRUE(f.run());
  EXPECT_EQ(f.working().repayLoan, Real6(500));
  EXPECT_EQ(f.working().marginPercent[1], Real6(30));
  EXPECT_EQ(f.working().marginPercent[2], Real6(9));
}

TEST(DecisionForm, EachRowReadsWithItsOwnReader) {
  struct Case {
    int row;
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {18, "100", false},  // promotions: a percent
      {17, "100", true},   // advertising: any amount
      {17, "-1", false},   // but not below 0
      {21, "0.5", true},   // borrowing may have cents
      {19, "1.5", false},  // staff: whole numbers
      {20, "-5", true},    // staff: a sign is allowed
  };
  for (const Case& c : cases) {
    FormFixture f("Enter" + skipTo(c.row) + " '" + c.text + "' Enter");
    f.market.storeRecords[1].staffDept2 = 50;
    f.market.storeRecords[1].staffDepts134 = 50;
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.at(1, 25, 5), c.accepted ? " Use " : " INPU") << c.row << " " << c.text;
  }
}

TEST(DecisionForm, ArrowWipesTheTypedText) {
  FormFixture f("Shift:00 Enter '12' Down End");
  ASSERT_TRUE(f.run());
  EXPECT_EQ(f.at(66, 5, 10), "      __._");
  EXPECT_EQ(f.attr(72, 5), 0x07);
  EXPECT_NE(f.working().marginPercent[1], Real6(12));
}

TEST(DecisionForm, StaffCheckKeepsTheValueAndRepeatsUntilCorrected) {
  // Row 19: -3 with 3 staff gives the error; the key that dismisses it is dropped by the
  // next entry; Enter on another row repeats the error; -2 clears it.
  const std::string script =
      "Enter" + skipTo(19) + " '-3' Enter x Shift:00 Up Enter x Down '-2' Enter End";
  FormFixture f(script);
  f.market.storeRecords[1].staffDept2 = 3;
  f.market.storeRecords[1].staffDepts134 = 10;
  ASSERT_TRUE(f.run());
  EXPECT_EQ(f.working().staffChangeDept2, -2);
  EXPECT_EQ(f.exit, ScreenExit::kBack);

  FormFixture g(script.substr(0, script.find(" x")));
  g.market.storeRecords[1].staffDept2 = 3;
  EXPECT_FALSE(g.run());
  EXPECT_EQ(g.at(1, 25, 42), " ERROR - Staff count outside 1 - 254 range");
  EXPECT_EQ(g.working().staffChangeDept2, -3);
}

TEST(DecisionForm, StaffErrorOnAnotherRowAndEndLeavesTheValue) {
  const std::string script = "Enter" + skipTo(20) + " '250' Enter x Enter";
  FormFixture f(script);
  f.market.storeRecords[1].staffDepts134 = 5;
  f.market.storeRecords[1].staffDept2 = 5;
  EXPECT_FALSE(f.run());  // the second Enter (row 20 again, empty) shows the error again
  EXPECT_EQ(f.at(1, 25, 8), " ERROR -");
  EXPECT_EQ(f.working().staffChangeDepts134, 250);

  FormFixture g(script + " x End");
  g.market.storeRecords[1].staffDepts134 = 5;
  g.market.storeRecords[1].staffDept2 = 5;
  ASSERT_TRUE(g.run());
  EXPECT_EQ(g.working().staffChangeDepts134, 250);
}

TEST(DecisionForm, PendingStaffChangesStartAtZeroEachOpening) {
  // A staff change stored by an earlier opening counts as 0 in the check.
  FormFixture f("Enter 5 Enter End");
  f.market.storeRecords[1].staffDept2 = 3;
  f.working().staffChangeDept2 = -10;
  ASSERT_TRUE(f.run());
  EXPECT_EQ(f.working().marginPercent[1], Real6(5));
}

TEST(DecisionForm, EscInAFieldRequestsTheQuit) {
  FormFixture f("Enter '12' Esc");
  ASSERT_TRUE(f.run());
  EXPECT_EQ(f.exit, ScreenExit::kQuit);
}

TEST(DecisionForm, SubmittedStoreGetsNoFurtherInput) {
  FormFixture f("Enter");
  f.session.decisionsSubmitted[1] = true;
  EXPECT_FALSE(f.run());
  EXPECT_EQ(f.messageLine().substr(0, 66),
            "Your calculations are completed, NO FURTHER INPUT for this period.");

  FormFixture g("Enter x");
  g.session.decisionsSubmitted[1] = true;
  const DecisionRecord before = g.working();
  ASSERT_TRUE(g.run());
  EXPECT_EQ(g.working(), before);
  EXPECT_EQ(g.at(1, 25, 5), " Use ");  // the legend is drawn again
}

TEST(DecisionForm, SaleItemDigitMovesOnWithoutEnter) {
  FormFixture f("Enter" + skipTo(13) + " 7 3 End");
  ASSERT_TRUE(f.run());
  EXPECT_EQ(f.working().saleItems[1], 7);
  EXPECT_EQ(f.working().saleItems[2], 3);
}

}  // namespace
}  // namespace blax::testing
