// The explain and forecast screens on the headless PC, for a played market.
#include "reports/explain_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/kit.h"
#include "game/game.h"
#include "platform/headless.h"
#include "records/number_format.h"
#include "reports/explanation.h"
#include "reports/forecast_screen.h"
#include "rules/forecast.h"
#include "rules/simulated_market.h"
#include "tests/calibration/shipped_factors.h"
#include "tests/support/golden_screen.h"

namespace blax {
namespace {

// Three stores, two periods played with decisions that set them apart; store 1 selected.
SimulatedMarket playedMarket() {
  // Everything is set by hand with no random draw, so each call plays the same decisions, which
  // the golden pages rely on.
  SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), 3);
  // A reference into the market, not a copy: the edits below reach the periods played, and it is
  // used again between them.
  DecisionRecord& one = sim.market.workingDecisions[1];
  one.marginPercent[2] = 44;
  one.goodsOrdered[4] = 1500;  // runs out
  one.advertising = 1200;
  one.saleItems[1] = 6;
  one.staffChangeDepts134 = -4;
  DecisionRecord& two = sim.market.workingDecisions[2];
  two.marginPercent[1] = 31;
  two.promotionsPercent = 3;
  two.goodsOrdered[1] = 9000;  // far too much
  playPeriod(sim);
  // Only the staff change is set back before the second period; the other decisions made above are
  // not touched here.
  one.staffChangeDepts134 = 0;
  playPeriod(sim);
  sim.session.currentStore = 1;
  return sim;
}

// Each instance plays a market of its own, so a test may change decisions or records without
// touching another case. The key script has to end with a key that leaves the screen, because a
// screen still waiting when the script runs out throws ScriptExhausted.
struct Screen {
  explicit Screen(const char* keys) : hp(keys), kit(hp.pc()), sim(playedMarket()) {}
  // Reads through the session at each call, so it gives the values of the latest period played,
  // here the second.
  const WorkingValues& values() const { return *sim.session.lastComputation; }
  ScreenExit explain(ExplainOrigin origin = ExplainOrigin::kComputed) {
    return showExplanation(kit, viewOf(sim.session), values(), 1, origin);
  }
  std::string at(int x, int y, int n) const { return hp.text(x, y, n); }
  ::testing::AssertionResult matchesGolden(const std::string& name) {
    return matchesGoldenScreen(hp.screen(), "tests/explain/golden/" + name + ".txt");
  }
  // The order of these members matters: they are initialised as declared, and the kit is built
  // from hp.pc(), so the headless PC must come first.
  HeadlessPc hp;
  Kit kit;
  SimulatedMarket sim;
};

TEST(ExplainScreen, MatchesItsGoldenPages) {
  Screen departments("End");
  EXPECT_EQ(departments.explain(), ScreenExit::kBack);
  EXPECT_TRUE(departments.matchesGolden("departments"));
  Screen store("PgDn End");
  EXPECT_EQ(store.explain(), ScreenExit::kBack);
  EXPECT_TRUE(store.matchesGolden("store"));
}

TEST(ExplainScreen, ShowsTheCapturedValues) {
  Screen s("End");
  s.explain();
  const StoreWorkingValues& v = s.values().stores[1];
  for (int d = 1; d <= 4; ++d) {
    // The departments start at columns 23, 37, 51 and 65. Each uses 13 of its 14 columns: two
    // figures of six characters with a blank between them.
    const int column = 23 + 14 * (d - 1);
    const DepartmentWorkingValues& dv = v.departments[d];
    // The expected figures come from the same working values that the screen was given, so this
    // checks placement and format, not whether the engine's numbers are right.
    const SalesAccount a = salesAccount(dv);
    EXPECT_EQ(s.at(column, 5, 6), formatFixed(dv.baseDemand, 6, 0)) << d;
    EXPECT_EQ(s.at(column, 6, 13),
              formatFixed(dv.markupIndex, 6, 1) + " " + formatFixed(dv.avgMarkup, 6, 1));
    // The price effect is looked up by its kind among the first effectCount entries, so the test
    // does not depend on its position in the list.
    const AppliedEffect* price = nullptr;
    for (int i = 0; i < dv.effectCount; ++i) {
      if (dv.effects[static_cast<std::size_t>(i)].effect == DemandEffect::kPrice) {
        price = &dv.effects[static_cast<std::size_t>(i)];
      }
    }
    // An ASSERT, not an EXPECT: it leaves the test here, before the pointer is dereferenced below.
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(s.at(column, 7, 13),
              formatFixed(price->value, 6, 3) + " " +
                  signedFigure(a.byEffect[static_cast<std::size_t>(DemandEffect::kPrice)], 6));
    EXPECT_EQ(s.at(column, 18, 13),
              formatFixed(dv.stockOuts, 6, 0) + " " + signedFigure(a.stockOuts, 6));
    // The total stands in the right-hand figure of the pair, seven columns in: column 30 for
    // department 1.
    EXPECT_EQ(s.at(column + 7, 20, 6), formatFixed(dv.sales, 6, 0));
  }
  // Department 4 ran out, so its stock-outs cost sales; only department 2 has its staff
  // load and only department 3 its thin stock.
  EXPECT_GT(v.departments[4].stockOuts, 0);
  // Column 23 is department 1, 37 department 2 and 51 department 3. Row 13 holds the staff load
  // and row 14 the thin stock; a reason that does not apply leaves all 13 cells blank instead of
  // showing a zero.
  EXPECT_EQ(s.at(23, 13, 13), std::string(13, ' '));
  EXPECT_NE(s.at(37, 13, 13), std::string(13, ' '));
  EXPECT_EQ(s.at(37, 14, 13), std::string(13, ' '));
  EXPECT_NE(s.at(51, 14, 13), std::string(13, ' '));
  // Only as many characters as the foot line has are compared, since the text read from the row is
  // 78 wide.
  EXPECT_EQ(s.at(2, 23, 78).substr(0, footLine(s.values(), 1).size()), footLine(s.values(), 1));
}

TEST(ExplainScreen, PagesTurnAndEndOrEscLeave) {
  struct Case {
    const char* keys;
    ScreenExit exit;
    const char* title;  // of the page last shown
  };
  // The first two cases cover keys with no effect: an unknown key, PgUp on the first page and PgDn
  // on the last leave the page as it is.
  const Case cases[] = {
      {"x PgUp End", ScreenExit::kBack, " WHY - DEPARTMENTS "},
      {"PgDn PgDn End", ScreenExit::kBack, " WHY - THE STORE "},
      {"PgDn PgUp End", ScreenExit::kBack, " WHY - DEPARTMENTS "},
      {"PgDn Esc", ScreenExit::kQuit, " WHY - THE STORE "},
  };
  for (const Case& c : cases) {
    Screen s(c.keys);
    EXPECT_EQ(s.explain(), c.exit) << c.keys;
    // An empty script shows that the screen read every key and did not leave before the last one.
    EXPECT_EQ(s.hp.scriptRemaining(), 0u) << c.keys;
    const std::string title = c.title;
    // Titles end at column 77 whatever their length: the 19 characters of the departments title
    // start at column 59.
    EXPECT_EQ(s.at(78 - static_cast<int>(title.size()), 1, static_cast<int>(title.size())), title)
        << c.keys;
  }
}

TEST(ExplainScreen, SaysWhereEndReturnsTo) {
  Screen computed("PgDn End");
  computed.explain(ExplainOrigin::kComputed);
  EXPECT_EQ(computed.at(1, 25, 79),
            " PRESS  END  to RETURN to Main Menu,  PRESS  ESC  to QUIT BLAX.   PGUP  PAGE 1 ");
  EXPECT_EQ(computed.at(2, 3, 9), "PERIOD  2");
  Screen forecast("End");
  // The values are again those of played period 2; the origin alone changes the heading and the
  // place End is said to return to.
  forecast.explain(ExplainOrigin::kForecast);
  EXPECT_EQ(forecast.at(1, 25, 79),
            " PRESS  END  to RETURN to Forecast,   PRESS  ESC  to QUIT BLAX.   PGDN  PAGE 2 ");
  EXPECT_EQ(forecast.at(2, 3, 19), "FORECAST, PERIOD  2");
}

TEST(ForecastScreen, ShowsTheProjectionBesideTheLastPeriod) {
  Screen s("End");
  // Changed after both periods were played, so it affects the projection but not the record of the
  // last period beside it.
  s.sim.market.workingDecisions[1].advertising = 2500;
  const Forecast f = *forecastPeriod(s.sim.market, s.sim.session, 1);
  EXPECT_EQ(showForecast(s.kit, viewOf(s.sim.session), s.sim.market.storeRecords[1], f.values, 1),
            ScreenExit::kBack);
  EXPECT_TRUE(s.matchesGolden("forecast"));
  const StoreDetailRecord& last = s.sim.market.storeRecords[1];
  const StoreWorkingValues& p = f.values.stores[1];
  // The last period takes 11 columns from column 30 and the projection the next 12, both
  // right-aligned.
  EXPECT_EQ(s.at(30, 5, 23),
            formatFixed(last.totalSales, 11, 0) + formatFixed(p.totalSales, 12, 0));
  EXPECT_EQ(s.at(30, 9, 23), formatFixed(last.netWorth, 11, 0) + formatFixed(p.netWorth, 12, 0));
  EXPECT_EQ(s.at(2, 16, 57), "RIVALS ARE ASSUMED TO KEEP THEIR LAST PERIOD'S DECISIONS.");
}

TEST(ForecastScreen, TheChangeIsTheDifferenceOfTheTwoFiguresShown) {
  struct Case {
    double last, projected;
    const char* shown;  // last, forecast and change, columns 30..64
  };
  // The change is taken after rounding. In the first case 18642.6 shows as 18643 and 19050.4 as
  // 19050, which gives +407, though the exact difference of 407.8 would round to 408. Halves round
  // away from zero, so -10.5 and 10.5 show as -11 and 11 and differ by 22; -0.4 shows as 0 without
  // a sign.
  const Case cases[] = {
      {18642.6, 19050.4, "      18643       19050        +407"},  // not +408
      {30987.4, 31330.4, "      30987       31330        +343"},  // not +344
      {-10.5, 10.5, "        -11          11         +22"},
      {-0.4, 0.4, "          0           0           0"},
      {500.5, 499.5, "        501         500          -1"},
  };
  for (const Case& c : cases) {
    Screen s("End");
    // Both are copies, so the made-up figures go to the screen without altering the played market.
    StoreDetailRecord last = s.sim.market.storeRecords[1];
    WorkingValues projected = s.values();
    last.totalSales = Real6::fromDouble(c.last);
    projected.stores[1].totalSales = Real6::fromDouble(c.projected);
    // The net worth gets the same pair as the total sales, so rows 5 and 9 must show the same
    // text.
    last.netWorth = Real6::fromDouble(c.last);
    projected.stores[1].netWorth = Real6::fromDouble(c.projected);
    showForecast(s.kit, viewOf(s.sim.session), last, projected, 1);
    EXPECT_EQ(s.at(30, 5, 35), c.shown) << c.last << " to " << c.projected;
    EXPECT_EQ(s.at(30, 9, 35), c.shown) << c.last << " to " << c.projected;
  }
}

TEST(ForecastScreen, WShowsTheReasonsOfTheProjectionAndEndComesBack) {
  // W opens the reasons and PgDn turns to their second page; the first End returns to the forecast
  // and the second leaves it.
  Screen s("W PgDn End End");
  // The same change as in the projection test above, because both compare with the same golden
  // page.
  s.sim.market.workingDecisions[1].advertising = 2500;
  const Forecast f = *forecastPeriod(s.sim.market, s.sim.session, 1);
  EXPECT_EQ(showForecast(s.kit, viewOf(s.sim.session), s.sim.market.storeRecords[1], f.values, 1),
            ScreenExit::kBack);
  EXPECT_EQ(s.hp.scriptRemaining(), 0u);
  EXPECT_TRUE(s.matchesGolden("forecast"));  // drawn again as it was

  // Esc inside the reasons must pass through the forecast as kQuit, not merely close the inner
  // screen. The reasons then stay on display, headed with period 3, the one after the two played.
  Screen quit("W Esc");
  EXPECT_EQ(showForecast(quit.kit, viewOf(quit.sim.session), quit.sim.market.storeRecords[1],
                         f.values, 1),
            ScreenExit::kQuit);
  EXPECT_EQ(quit.at(2, 3, 19), "FORECAST, PERIOD  3");
}

// Both screens open over another screen's legend (the form's is longer): nothing of it may
// stay on their own legend row.
TEST(ExplainScreen, TheLegendRowsLeaveNothingOfTheScreenBefore) {
  for (bool forecast : {false, true}) {
    Screen s("End");
    // Fills the legend row with a character the legends do not use, so any cell the new screen
    // fails to overwrite shows up in the search below.
    s.kit.write(1, 25, 0x4F, std::string(80, '#'));
    if (forecast) {
      const Forecast f = *forecastPeriod(s.sim.market, s.sim.session, 1);
      showForecast(s.kit, viewOf(s.sim.session), s.sim.market.storeRecords[1], f.values, 1);
    } else {
      s.explain(ExplainOrigin::kForecast);
    }
    EXPECT_EQ(s.at(1, 25, 79).find('#'), std::string::npos) << forecast << ": " << s.at(1, 25, 79);
  }
}

// ? opens the page's help over each of the three screens; End gives the screen back as it
// was, still waiting for its keys.
TEST(ExplainScreen, HelpOpensOverEachPageAndGivesItBack) {
  struct Case {
    // A non-empty entry ends in a blank, so that the keys appended below stay separate words of
    // the script.
    const char* before;  // keys that reach the page
    const char* heading;
    bool forecast;
  };
  const Case cases[] = {
      {"", " WHY - DEPARTMENTS  -", false},
      {"PgDn ", " WHY - THE STORE  -", false},
      {"", " FORECAST  -", true},
  };
  for (const Case& c : cases) {
    auto show = [&](Screen& s) {
      if (!c.forecast) return s.explain();
      const Forecast f = *forecastPeriod(s.sim.market, s.sim.session, 1);
      return showForecast(s.kit, viewOf(s.sim.session), s.sim.market.storeRecords[1], f.values, 1);
    };
    // Runs a page until its keys are used up and returns the screen as it stood then. The
    // exception is the expected way out, since these scripts stop while a page is still waiting;
    // the screen is returned by value because the fixture ends with the call.
    auto screenAfter = [&](const std::string& keys) {
      Screen s(keys.c_str());
      try {
        show(s);
      } catch (const ScriptExhausted&) {
      }
      return s.hp.screen();
    };
    const TextScreen help = screenAfter(std::string(c.before) + "?");
    EXPECT_EQ(hasText(help, 1, 3, c.heading), ::testing::AssertionSuccess()) << c.heading;
    EXPECT_EQ(goldenScreenText(screenAfter(std::string(c.before) + "? End")),
              goldenScreenText(screenAfter(c.before)))
        << c.heading;
    // The first End closes the help and the second leaves the page, which shows that the page
    // still takes keys afterwards.
    Screen back((std::string(c.before) + "? End End").c_str());
    EXPECT_EQ(show(back), ScreenExit::kBack) << c.heading;
  }
}

}  // namespace
}  // namespace blax
