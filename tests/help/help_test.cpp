// The help key: a page for where the player is, drawn over the screen and given back, on the
// main screen, in the decision form (before a field and in each field) and in every report.

#include "reports/help.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/kit.h"
#include "game/main_screen.h"
#include "reports/decision_form.h"
#include "reports/reports.h"
#include "tests/game/game_fixture.h"
#include "tests/reports/report_screen.h"
#include "tests/support/golden_screen.h"

namespace blax::testing {
namespace {

using Report = ScreenExit (*)(Kit&, const SessionView&, const MarketState&);

struct NamedPage {
  std::string name;
  HelpPage page;
};

std::vector<NamedPage> everyPage() {
  std::vector<NamedPage> pages = {{"saved games", savedGamesHelp()},
                                  {"main screen", mainScreenHelp()},
                                  {"decision form", decisionFormHelp()}};
  for (int row = 5; row <= 22; ++row) {
    pages.push_back({"form row " + std::to_string(row), decisionFieldHelp(row)});
  }
  const ReportHelp reports[] = {
      ReportHelp::kBalanceSheet,       ReportHelp::kCashManagement,     ReportHelp::kGeneralReport,
      ReportHelp::kOperatingStatement, ReportHelp::kNetWorthComparison, ReportHelp::kShareOfMarket,
      ReportHelp::kPastPerformance,    ReportHelp::kWhyDepartments,     ReportHelp::kWhyStore,
      ReportHelp::kForecast,           ReportHelp::kHistograms};
  for (ReportHelp r : reports) {
    pages.push_back({"report " + std::to_string(static_cast<int>(r)), reportHelp(r)});
  }
  pages.push_back({"computer's decisions", computerPageHelp()});
  return pages;
}

// The text of a row without the blanks after it.
std::string trimmed(const HeadlessPc& hp, int y) {
  std::string row = hp.row(y);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(HelpPages, EveryLineFitsItsRowAndEveryPageItsScreen) {
  for (const NamedPage& p : everyPage()) {
    const HelpPage& page = p.page;
    EXPECT_LE(static_cast<int>(page.lines.size()), kHelpLastRow - kHelpFirstRow + 1) << p.name;
    const int textColumn = kHelpTermColumn + page.termWidth + 1;
    for (const HelpLine& line : page.lines) {
      const auto length = static_cast<int>(line.text.size());
      switch (line.kind) {
        case HelpLine::Kind::kHeading:
          EXPECT_LE(2 + length - 1, 79) << p.name << ": " << line.text;
          break;
        case HelpLine::Kind::kText:
          EXPECT_LE(kHelpTermColumn + length - 1, 79) << p.name << ": " << line.text;
          break;
        case HelpLine::Kind::kKey:
        case HelpLine::Kind::kTerm:
          EXPECT_LE(static_cast<int>(line.term.size()), page.termWidth)
              << p.name << ": " << line.term;
          EXPECT_LE(textColumn + length - 1, 79) << p.name << ": " << line.text;
          break;
      }
    }

    // Drawn, it leaves the clock's row and column 80 alone.
    HeadlessPc hp;
    Kit kit(hp.pc());
    kit.write(1, 24, 0x03, std::string(80, '#'));
    drawHelpPage(kit, knownSession(), page);
    EXPECT_EQ(hp.row(24), std::string(80, '#')) << p.name;
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(hp.charAt(80, y), y == 24 ? '#' : ' ') << p.name;
  }
}

TEST(HelpPages, EachFieldPageNamesItsFieldUnitAndCarryOver) {
  struct Case {
    int row;
    const char* heading;
    const char* carryOver;  // a part of the carry-over line
  };
  const Case cases[] = {
      {5, "MARGIN (%)  -  DEPARTMENT 1", "stays as typed"},
      {8, "MARGIN (%)  -  DEPARTMENT 4", "stays as typed"},
      {10, "GOODS ORDERED ($)  -  DEPARTMENT 2", "stays as typed"},
      {15, "No OF SALE ITEMS  -  DEPARTMENT 3", "stays as typed"},
      {17, "ADVERTISING ($)", "stays as typed"},
      {18, "PROMOTIONS AS % OF SALES", "stays as typed"},
      {19, "STAFF INCR/DECR(-)  -  DEPARTMENT 2", "applied again at every period end"},
      {20, "STAFF INCR/DECR(-)  -  DEPARTMENTS 1, 3 AND 4", "applied again at every period end"},
      {21, "BORROW ($)", "borrowed again at every period end"},
      {22, "REPAY LOAN ($)", "repaid again at every period end"},
  };
  for (const Case& c : cases) {
    HeadlessPc hp;
    Kit kit(hp.pc());
    drawHelpPage(kit, knownSession(), decisionFieldHelp(c.row));
    EXPECT_EQ(trimmed(hp, kHelpFirstRow), std::string(" ") + c.heading) << c.row;
    EXPECT_EQ(hp.attrAt(2, kHelpFirstRow), 0x0E) << c.row;
    std::string page;
    for (int y = kHelpFirstRow; y <= kHelpLastRow; ++y) page += hp.row(y) + "\n";
    EXPECT_NE(page.find("UNIT AND RANGE"), std::string::npos) << c.row;
    EXPECT_NE(page.find(c.carryOver), std::string::npos) << c.row << "\n" << page;
  }
}

TEST(HelpPages, MatchTheirGoldenScreens) {
  struct Case {
    const char* golden;
    std::function<HelpPage()> page;
  };
  const Case cases[] = {
      {"saved_games", savedGamesHelp},
      {"main_screen", mainScreenHelp},
      {"form_margin", [] { return decisionFieldHelp(6); }},
      {"general_report", [] { return reportHelp(ReportHelp::kGeneralReport); }},
      {"computer_page", computerPageHelp},
  };
  for (const Case& c : cases) {
    HeadlessPc hp;
    Kit kit(hp.pc());
    drawHelpPage(kit, knownSession(), c.page());
    EXPECT_TRUE(
        matchesGoldenScreen(hp.screen(), std::string("tests/help/golden/") + c.golden + ".txt"));
  }
}

// The screen as a report left it after `keys`; the report waits for more when they run out.
TextScreen reportScreen(Report show, const char* keys) {
  ReportScreen s(keys);
  try {
    show(s.kit, s.session, s.market);
  } catch (const ScriptExhausted&) {
  }
  return s.hp.screen();
}

TEST(ReportHelp, OpensOverEveryReportAndGivesItBackAsItWas) {
  struct Case {
    Report show;
    const char* heading;
  };
  const Case cases[] = {
      {showBalanceSheet, " BALANCE SHEET  -"},
      {showCashManagement, " CASH MANAGEMENT  -"},
      {showGeneralReport, " GENERAL REPORT  -"},
      {showOperatingStatement, " OPERATING STATEMENT  -"},
      {showNetWorthComparison, " NET WORTH COMPARISON  -"},
      {showShareOfMarket, " SHARE OF MARKET  -"},
      {showPastPerformance, " PAST PERFORMANCE  -"},
  };
  for (const Case& c : cases) {
    const TextScreen help = reportScreen(c.show, "?");
    EXPECT_EQ(hasText(help, 1, kHelpFirstRow, c.heading), ::testing::AssertionSuccess())
        << screenGlyphs(help);
    EXPECT_TRUE(hasText(help, 72, 1, " HELP ", 0x4F));
    EXPECT_TRUE(hasText(help, 1, 25, " PRESS  END  or  ESC  to RETURN"));

    // Esc and End both close the page, and the report is as it was, its legend waiting.
    const TextScreen before = reportScreen(c.show, "");
    for (const char* keys : {"? End", "? Esc", "? x ? End"}) {
      EXPECT_EQ(goldenScreenText(reportScreen(c.show, keys)), goldenScreenText(before)) << keys;
    }
    ReportScreen back("? Esc End");
    EXPECT_EQ(c.show(back.kit, back.session, back.market), ScreenExit::kBack);
    ReportScreen quit("? End Esc");
    EXPECT_EQ(c.show(quit.kit, quit.session, quit.market), ScreenExit::kQuit);
  }
}

// The form of store 1 of the fixture market after `keys`, waiting for more.
struct Form : ReportScreen {
  explicit Form(const std::string& keys) : ReportScreen(keys.c_str(), 2) {
    try {
      exit = runDecisionForm(kit, session, market);
    } catch (const ScriptExhausted&) {
    }
  }
  std::optional<ScreenExit> exit;
};

TEST(FormHelp, BeforeAFieldIsOpenTheFormPageShowsAndTheFormWaitsOn) {
  Form help("?");
  EXPECT_EQ(trimmed(help.hp, kHelpFirstRow),
            " DECISION INPUT  -  the selected store's decisions for the next period");
  Form before("");
  Form after("? End");
  EXPECT_EQ(goldenScreenText(after.hp.screen()), goldenScreenText(before.hp.screen()));
  // End closed only the page: the form still waits, and Enter opens the first field.
  Form opened("? End Enter");
  EXPECT_FALSE(opened.exit);
  EXPECT_EQ(opened.hp.charAt(72, 5), cp437::kArrowDown);
}

TEST(FormHelp, TheFieldBeingTypedKeepsItsTextAndTakesItAfterwards) {
  // Row 6 (margin of department 2), "4" typed: the page is the field's own.
  Form help("Enter Enter 4 ?");
  EXPECT_EQ(trimmed(help.hp, kHelpFirstRow), " MARGIN (%)  -  DEPARTMENT 2");

  Form typed("Enter Enter 4");
  for (const char* close : {" End", " Esc"}) {
    Form after(std::string("Enter Enter 4 ?") + close);
    EXPECT_EQ(goldenScreenText(after.hp.screen()), goldenScreenText(typed.hp.screen())) << close;
  }
  // The "?" was not typed into the field: the text goes on from "4".
  Form taken("Enter Enter 4 ? Esc 2 . 5 Enter End");
  ASSERT_EQ(taken.exit, ScreenExit::kBack);
  EXPECT_EQ(taken.market.workingDecisions[1].marginPercent[2], Real6::fromDouble(42.5));
  // Every field opens its own page: sale items of department 4 on row 16.
  std::string toRow16 = "Enter";
  for (int row = 5; row < 16; ++row) toRow16 += " Enter";
  Form items(toRow16 + " ?");
  EXPECT_EQ(trimmed(items.hp, kHelpFirstRow), " No OF SALE ITEMS  -  DEPARTMENT 4");
}

TEST(MainScreenHelp, OpensFromTheCommandLoopAndGivesTheScreenBack) {
  // A second of virtual time a key: the clock runs on while the page is shown.
  auto mainScreen = [](const char* keys) {
    auto f = std::make_unique<GameFixture>(keys);
    f->hp.setKeyGapMs(1000);
    f->newMarketInMemory(3);
    drawMainScreen(f->kit(), f->session());
    try {
      f->game.commandLoop();
    } catch (const ScriptExhausted&) {
    }
    return f;
  };
  const auto help = mainScreen("F2 ?");
  EXPECT_EQ(trimmed(help->hp, kHelpFirstRow),
            " THE MAIN MARKET SCREEN  -  one key for each screen of the selected store");
  EXPECT_EQ(help->session().currentStore, 2);

  const auto before = mainScreen("F2 x x");
  const auto after = mainScreen("F2 ? End");
  const std::string a = goldenScreenText(after->hp.screen());
  const std::string b = goldenScreenText(before->hp.screen());
  EXPECT_EQ(a, b);
  // The clock shows the time of now, not of the moment the page opened.
  EXPECT_EQ(after->text(71, 24, 8), " 9:05:10");
  // The help key is no command: the store stays selected and the loop reads on.
  const auto next = mainScreen("F2 ? End B");
  EXPECT_TRUE(hasText(next->hp.screen(), 78 - 15, 1, " BALANCE SHEET "));
}

TEST(SavedGamesHelp, OpensFromTheMenuAndGivesTheSummaryBack) {
  TempDirectory dir;
  writeEmptyFilebase(dir.path(), DateTime{1993, 3, 1, 16, 30, 0, 0});
  // The screen the program shows after `keys` from the title on, waiting for more. Each run
  // ends (and lets go of the filebase) before the next starts.
  auto screenAfter = [&](const char* keys) {
    GameRun run(dir.path(), keys);
    EXPECT_EQ(run.run(), -1) << keys;
    return run.hp.screen();
  };
  const TextScreen help = screenAfter("Enter ?");
  EXPECT_TRUE(hasText(help, 1, kHelpFirstRow,
                      " SUMMARY OF GAMES SAVED  -  every market of this filebase, a line a store"));
  // No market is chosen yet: the header names none.
  EXPECT_TRUE(hasText(help, 14, 1, std::string(42, static_cast<char>(cp437::kDarkShade)), 0x01));

  // End or Esc gives the summary back as it was, and its menu still takes its keys.
  const std::string before = goldenScreenText(screenAfter("Enter"));
  for (const char* keys : {"Enter ? End", "Enter ? Esc", "Enter ? x ? End"}) {
    EXPECT_EQ(goldenScreenText(screenAfter(keys)), before) << keys;
  }
  EXPECT_EQ(goldenScreenText(screenAfter("Enter ? End 1")),
            goldenScreenText(screenAfter("Enter 1")));
}

}  // namespace
}  // namespace blax::testing
