// Every sum the explain pages show, added up from the screen itself: for every store of a
// four-store market over several periods (loans, an emergency loan, stock-outs, overstock).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/kit.h"
#include "game/game.h"
#include "platform/headless.h"
#include "reports/explain_screen.h"
#include "rules/simulated_market.h"
#include "tests/calibration/shipped_factors.h"

namespace blax {
namespace {

// A figure as the screen shows it ("+123", "-45", "0"); blank cells count as none.
std::optional<long> figureAt(const HeadlessPc& hp, int x, int y, int width) {
  std::string text = hp.text(x, y, width);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  EXPECT_TRUE(*end == '\0' || *end == ' ')
      << "not a whole figure: '" << text << "' at " << x << "," << y;
  return v;
}

// Each shown term is rounded on its own: the terms may miss the shown total by half a dollar
// for each of them and for the total.
void expectAddsUp(const HeadlessPc& hp, int x, int width, const std::vector<int>& rows,
                  int totalRow, const std::string& what) {
  long sum = 0;
  int terms = 0;
  for (int row : rows) {
    if (auto v = figureAt(hp, x, row, width)) {
      sum += *v;
      ++terms;
    }
  }
  const auto total = figureAt(hp, x, totalRow, width);
  ASSERT_TRUE(total.has_value()) << what;
  EXPECT_LE(std::abs(sum - *total), (terms + 1) / 2)
      << what << ": terms " << sum << ", total " << *total;
}

SimulatedMarket fourStores() {
  SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), 4);
  auto d = [&](int store) -> DecisionRecord& { return sim.market.workingDecisions[store]; };
  d(1).borrow = 8000;
  d(1).advertising = 2500;
  d(1).goodsOrdered[4] = 800;    // runs out
  d(2).goodsOrdered[1] = 30000;  // far beyond its cash: an emergency loan
  d(2).marginPercent[1] = 31;
  d(3).promotionsPercent = 4;
  d(3).saleItems[2] = 9;
  d(3).staffChangeDepts134 = -5;
  d(4).marginPercent[3] = 52;
  d(4).staffChangeDept2 = 3;
  return sim;
}

TEST(ExplainSums, EveryShownSumAddsUpOnBothPagesForEveryStoreAndPeriod) {
  SimulatedMarket sim = fourStores();
  int emergencies = 0;
  for (int period = 1; period <= 4; ++period) {
    playPeriod(sim);
    auto d = [&](int store) -> DecisionRecord& { return sim.market.workingDecisions[store]; };
    d(1).borrow = 0;
    d(1).repayLoan = period == 2 ? 3000 : 0;
    const WorkingValues& values = *sim.session.lastComputation;
    for (int store = 1; store <= 4; ++store) {
      if (values.stores[store].emergencyLoan > 0) ++emergencies;
      const std::string where =
          "period " + std::to_string(values.period) + " store " + std::to_string(store);
      HeadlessPc departments("End");
      Kit kit1(departments.pc());
      showExplanation(kit1, viewOf(sim.session), values, store, ExplainOrigin::kComputed);
      for (int dept = 1; dept <= 4; ++dept) {
        const int sales = 30 + 14 * (dept - 1);
        expectAddsUp(departments, sales, 6, {5, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 16,
                     where + " dept " + std::to_string(dept) + " demand");
        expectAddsUp(departments, sales, 6, {16, 18, 19}, 20,
                     where + " dept " + std::to_string(dept) + " sales");
      }
      HeadlessPc storePage("PgDn End");
      Kit kit2(storePage.pc());
      showExplanation(kit2, viewOf(sim.session), values, store, ExplainOrigin::kComputed);
      expectAddsUp(storePage, 37, 6, {13, 14, 15}, 16, where + " interest paid");
      expectAddsUp(storePage, 47, 9, {18, 19, 20, 21}, 22, where + " effects on net profit");
      // Each effect beside a store's and an average figure is their difference as shown: for
      // the net profit and income the store's less the average, for an expense the reverse.
      for (int row : {18, 19, 20, 22}) {
        const auto own = figureAt(storePage, 30, row, 8), average = figureAt(storePage, 38, row, 9),
                   effect = figureAt(storePage, 47, row, 9);
        ASSERT_TRUE(own && average && effect) << where << " row " << row;
        EXPECT_TRUE(*effect == *own - *average || *effect == *average - *own)
            << where << " row " << row << ": " << *own << " " << *average << " " << *effect;
        if (row == 22) {
          EXPECT_EQ(*effect, *own - *average) << where;
        }
      }
      // The notes' interest is the notes at the rate shown.
      const auto notes = figureAt(storePage, 37, 11, 6), onNotes = figureAt(storePage, 37, 13, 6);
      const double rate = std::stod(storePage.text(37, 12, 6)) / 100;
      ASSERT_TRUE(notes && onNotes) << where;
      EXPECT_NEAR(static_cast<double>(*notes) * rate, static_cast<double>(*onNotes), 1) << where;
    }
  }
  EXPECT_GT(emergencies, 0);  // the fixture reaches the emergency loan's line
}

}  // namespace
}  // namespace blax
