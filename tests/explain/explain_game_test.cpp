// W on the main screen and F9 in the decision form, in the game's command loop.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/main_screen.h"
#include "tests/game/game_fixture.h"

namespace blax::testing {
namespace {

using Cells = std::array<std::uint16_t, TextScreen::kCells>;

// A new market on the main screen, with `keys` typed into the command loop until they are
// used up. A screen left open when they are cannot be resumed: each screen to compare is
// reached by a run of its own.
struct Loop : GameFixture {
  explicit Loop(const char* keys, int stores = 2, bool forecast = true) {
    newMarketInMemory(stores);
    game.setForecastEnabled(forecast);
    drawMainScreen(kit(), session());
    hp.addKeys(keys);
    try {
      game.commandLoop();
    } catch (const ScriptExhausted&) {
    }
  }
  Cells cells() { return hp.screen().cells(); }
  // What a person sees: a blank's foreground colour does not show. (Selecting a store
  // leaves one blank of the main screen in another foreground than drawing it whole.)
  Cells seen() {
    Cells c = cells();
    for (std::uint16_t& cell : c) {
      if ((cell & 0xFF) == ' ') cell &= 0xF0FF;
    }
    return c;
  }
  std::string title(int length) const { return text(78 - length, 1, length); }
};

// A message that waits for a key: its text, then "***" at column 77.
std::string waiting(const std::string& message) {
  return message + std::string(76 - message.size(), ' ') + "***";
}

TEST(ExplainInTheGame, WNeedsAStore) {
  EXPECT_EQ(Loop("W").messageLine(), waiting("Store No. ? "));
}

TEST(ExplainInTheGame, WExplainsTheLastComputationAndEndGoesBackToTheMainScreen) {
  Loop departments("F2 W", 3);
  EXPECT_EQ(departments.title(19), " WHY - DEPARTMENTS ");
  EXPECT_EQ(departments.text(2, 3, 9), "PERIOD  1");
  EXPECT_EQ(departments.text(2, 4, 17), "LAST SHARE 33.3 %");
  EXPECT_EQ(Loop("F2 W PgDn", 3).title(17), " WHY - THE STORE ");
  EXPECT_EQ(Loop("F2 W PgDn End", 3).seen(), Loop("F2", 3).seen());

  // After a period end: the period just computed.
  Loop later("F1 F10 x F2 F10 x F3 F10 x End x F3 W", 3);
  EXPECT_EQ(later.session().currentPeriod, 2);
  EXPECT_EQ(later.text(2, 3, 9), "PERIOD  1");
}

TEST(ExplainInTheGame, AMarketWithoutKeptReasonsSaysSo) {
  Loop l("");
  l.session().lastComputation.reset();  // as a market continued without its journal
  l.hp.addKeys("F1 W");
  try {
    l.game.commandLoop();
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(l.messageLine(),
            waiting("No reasons kept for period  1: the market's journal has no entry for it."));
}

TEST(ForecastInTheGame, F9OpensTheForecastAndEndGoesBackToTheFormAsItWas) {
  EXPECT_EQ(Loop("F1 I Enter 3 F9").title(10), " FORECAST ");
  EXPECT_EQ(Loop("F1 I Enter 3 F9 W").text(2, 3, 19), "FORECAST, PERIOD  1");
  EXPECT_EQ(Loop("F1 I Enter 3 F9 W End").cells(), Loop("F1 I Enter 3 F9").cells());
  EXPECT_EQ(Loop("F1 I Enter 3 F9 W End End").cells(), Loop("F1 I Enter 3").cells());
  Loop done("F1 I Enter 3 F9 End 5 Enter End");
  EXPECT_EQ(done.seen(), Loop("F1").seen());
  EXPECT_EQ(done.market().workingDecisions[1].marginPercent[1], Real6(35));
}

TEST(ForecastInTheGame, ATeacherCanSwitchItOff) {
  Loop off("F1 I F9", 2, false);
  EXPECT_EQ(off.text(60, 23, 17), " F9  FORECAST OFF");
  EXPECT_EQ(off.messageLine(), waiting("The forecast is switched off for this run."));
}

}  // namespace
}  // namespace blax::testing
