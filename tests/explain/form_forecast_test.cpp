// The decision form's forecast key: it opens what the game gives it and comes back to the
// form exactly as it was, the open field with what had been typed.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "reports/decision_form.h"
#include "tests/reports/report_screen.h"

namespace blax::testing {
namespace {

using Cells = std::array<std::uint16_t, TextScreen::kCells>;

// The form for store 1 of the reports' fixture market, with a forecast that records what
// it saw and paints the screen over, as a screen of its own would.
struct Form : ReportScreen {
  explicit Form(const char* keys) : ReportScreen(keys, 2) {
    forecast.open = [this] {
      ++opened;
      seenMargin = market.workingDecisions[1].marginPercent[1];
      before.push_back(hp.screen().cells());
      kit.clearScreen();
      kit.write(1, 1, 0x4F, "ANOTHER SCREEN");
      return forecastExit;
    };
  }
  ScreenExit run() { return runDecisionForm(kit, session, market, forecast); }

  FormForecast forecast;
  ScreenExit forecastExit = ScreenExit::kBack;
  int opened = 0;
  Real6 seenMargin;
  std::vector<Cells> before;  // the screen each time the forecast opened
};

// Runs the form with `keys` and returns the screen as it stood when the key after the
// forecast was asked for: the script ends in a key that is never reached.
Cells screenAfter(Form& f) {
  try {
    f.run();
  } catch (const ScriptExhausted&) {
  }
  return f.hp.screen().cells();
}

TEST(FormForecast, F9BeforeTheFirstFieldComesBackToTheFormAsItWas) {
  Form f("F9");
  const Cells after = screenAfter(f);
  ASSERT_EQ(f.opened, 1);
  EXPECT_EQ(after, f.before[0]);
  EXPECT_EQ(f.at(60, 23, 17), " F9  FORECAST    ");
  EXPECT_EQ(f.attr(60, 23), 0x4F);
}

TEST(FormForecast, F9InAFieldKeepsWhatWasTyped) {
  // Row 5 open with "4" typed: the forecast sees the working decisions as they stand.
  Form f("Enter 4 F9");
  const Real6 margin = f.market.workingDecisions[1].marginPercent[1];
  const Cells after = screenAfter(f);
  ASSERT_EQ(f.opened, 1);
  EXPECT_EQ(f.seenMargin, margin);
  EXPECT_EQ(after, f.before[0]);
  EXPECT_EQ(f.at(72, 5, 2), "4\x19");

  // The entry goes on where it stopped; Alt+9 works as F9 does.
  Form g("Enter 4 Alt+9 5 Enter F9");
  screenAfter(g);
  EXPECT_EQ(g.opened, 2);
  EXPECT_EQ(g.seenMargin, Real6(45));
  EXPECT_EQ(g.market.workingDecisions[1].marginPercent[1], Real6(45));
  EXPECT_EQ(g.before[1][TextScreen::indexOf(72, 6)] & 0xFF, 0x19);  // on row 6 by then
}

TEST(FormForecast, EscInTheForecastLeavesTheFormWithTheQuitQuestion) {
  Form f("Enter F9");
  f.forecastExit = ScreenExit::kQuit;
  EXPECT_EQ(f.run(), ScreenExit::kQuit);
  EXPECT_EQ(f.at(1, 1, 14), "ANOTHER SCREEN");  // not drawn over again
}

TEST(FormForecast, SwitchedOffTheKeySaysSo) {
  Form f("Enter 4 F9 x");
  f.forecast.open = nullptr;
  f.forecast.switchedOff = true;
  try {
    f.run();
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(f.at(60, 23, 17), " F9  FORECAST OFF");
  // The message waited for x, which the field then emptied away; the legend is back.
  EXPECT_EQ(f.at(72, 5, 4), "4\x19__");
  EXPECT_EQ(f.at(1, 25, 5), " Use ");

  Form message("F9");
  message.forecast.open = nullptr;
  message.forecast.switchedOff = true;
  try {
    message.run();
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(message.at(1, 25, 42), "The forecast is switched off for this run.");
}

}  // namespace
}  // namespace blax::testing
