// The help key: a page for where the player is, drawn over the screen and given back, on the
// main screen, in the decision form (before a field and in each field) and in every report.

#include "reports/help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/kit.h"
#include "game/commands.h"
#include "game/main_screen.h"
#include "records/decision_fields.h"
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
  for (int row = 5; row < 5 + kDecisionFieldCount; ++row) {
    pages.push_back({"form row " + std::to_string(row), decisionFieldHelp(row)});
  }
  // Every command's page, then the pages its screen opens beyond it.
  for (const MainCommand& c : mainCommands()) {
    if (c.help) pages.push_back({"command " + std::string(c.name), c.help()});
  }
  for (ReportHelp r : {ReportHelp::kWhyStore, ReportHelp::kForecast}) {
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
  for (const MainCommand& c : mainCommands()) {
    if (c.action != CommandAction::kReport) continue;
    ASSERT_NE(c.report, nullptr) << c.name;
    ASSERT_NE(c.help, nullptr) << c.name << ": a report needs its help page";
    const TextScreen help = reportScreen(c.report, "?");
    EXPECT_EQ(hasText(help, 1, kHelpFirstRow, " " + c.help().lines.at(0).text),
              ::testing::AssertionSuccess())
        << screenGlyphs(help);
    EXPECT_TRUE(hasText(help, 72, 1, " HELP ", 0x4F));
    EXPECT_TRUE(hasText(help, 1, 25, " PRESS  END  or  ESC  to RETURN"));

    // Esc and End both close the page, and the report is as it was, its legend waiting.
    const TextScreen before = reportScreen(c.report, "");
    for (const char* keys : {"? End", "? Esc", "? x ? End"}) {
      EXPECT_EQ(goldenScreenText(reportScreen(c.report, keys)), goldenScreenText(before)) << keys;
    }
    ReportScreen back("? Esc End");
    EXPECT_EQ(c.report(back.kit, back.session, back.market), ScreenExit::kBack);
    ReportScreen quit("? End Esc");
    EXPECT_EQ(c.report(quit.kit, quit.session, quit.market), ScreenExit::kQuit);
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

// Each report of the main screen, opened by its key from the command loop, opens its own
// help page: the table's key, screen and page belong together.
TEST(MainCommands, EachReportKeyOpensItsReportAndItsPage) {
  for (const MainCommand& c : mainCommands()) {
    if (c.action != CommandAction::kReport) continue;
    GameFixture f("F1 " + std::string(c.name) + " ?");
    f.newMarketInMemory(3);
    drawMainScreen(f.kit(), f.session());
    try {
      f.game.commandLoop();
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(trimmed(f.hp, kHelpFirstRow), " " + c.help().lines.at(0).text) << c.name;
  }
}

TEST(MainCommands, NoKeyGivesTwoCommands) {
  std::set<std::uint8_t> keys;
  for (const MainCommand& c : mainCommands()) {
    for (std::uint8_t k : c.keys) {
      if (k != 0) {
        EXPECT_TRUE(keys.insert(k).second) << c.name << ": scan " << int{k};
      }
    }
  }
  EXPECT_EQ(findMainCommand(0), nullptr);
}

// The README's key table (the rows of "| Key | Does |" under "## Keys"): a row for every
// command, naming its other keys, and no row for a key the game does not have.
TEST(MainCommands, TheReadmeKeyTableNamesEveryCommand) {
  std::ifstream in(std::string(BLAX_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(in) << "README.md";
  std::string line;
  while (std::getline(in, line) && line != "## Keys") {
  }
  struct Row {
    std::vector<std::string> keys;
    std::string does;
  };
  std::vector<Row> rows;
  while (std::getline(in, line) && !line.starts_with("## ")) {
    if (!line.starts_with("| ") || line.starts_with("| Key ")) continue;
    const std::size_t bar = line.find(" | ");
    ASSERT_NE(bar, std::string::npos) << line;
    Row row{{}, line.substr(bar + 3)};
    std::stringstream names(line.substr(2, bar - 2));
    for (std::string name; std::getline(names, name, ',');) {
      row.keys.push_back(name.substr(name.find_first_not_of(' ')));
    }
    rows.push_back(row);
  }
  ASSERT_FALSE(rows.empty()) << "no key table under ## Keys";

  std::set<std::string> named = {"?"};  // the help key, which is no command
  for (const MainCommand& c : mainCommands()) {
    named.insert(std::string(c.name));
    const Row* found = nullptr;
    for (const Row& row : rows) {
      for (const std::string& key : row.keys) {
        if (key == c.name) found = &row;
      }
    }
    ASSERT_NE(found, nullptr) << "README.md's key table has no row for " << c.name;
    if (!c.also.empty()) {
      EXPECT_NE(found->does.find("also " + std::string(c.also)), std::string::npos)
          << c.name << ": " << found->does;
    }
  }
  for (const Row& row : rows) {
    for (const std::string& key : row.keys) EXPECT_TRUE(named.contains(key)) << key;
  }
}

}  // namespace
}  // namespace blax::testing
