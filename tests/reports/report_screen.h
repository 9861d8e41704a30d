#pragma once
// A report screen on the headless PC: the fixture market, a key script, and checks of text
// and attributes at screen positions.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/kit.h"
#include "market_fixture.h"
#include "platform/headless.h"
#include "tests/support/golden_screen.h"

namespace blax::testing {

// Text expected at (x, y), every cell of it in `attr`.
struct Cell {
  int x, y;
  const char* text;
  std::uint8_t attr;
};

class ReportScreen {
 public:
  explicit ReportScreen(const char* keys = "End", int stores = 4)
      : hp(keys), session(knownSession(stores)), market(knownMarket()), kit(hp.pc()) {}

  std::string at(int x, int y, int length) const { return hp.text(x, y, length); }
  std::uint8_t attr(int x, int y) const { return hp.attrAt(x, y); }
  bool blankRow(int y, int from = 1, int to = 80) const {
    return at(from, y, to - from + 1) == std::string(static_cast<std::size_t>(to - from + 1), ' ');
  }

  // The whole screen against tests/reports/golden/<name>.txt.
  ::testing::AssertionResult matchesGolden(const std::string& name) {
    return matchesGoldenScreen(hp.screen(), "tests/reports/golden/" + name + ".txt");
  }

  void expect(std::initializer_list<Cell> cells) const {
    for (const Cell& c : cells) {
      const int n = static_cast<int>(std::strlen(c.text));
      EXPECT_EQ(at(c.x, c.y, n), c.text)
          << "at (" << c.x << "," << c.y << "): [" << hp.rowUtf8(c.y) << "]";
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(attr(c.x + i, c.y), c.attr)
            << "attribute at (" << c.x + i << "," << c.y << ") of \"" << c.text << "\"";
      }
    }
  }

  HeadlessPc hp;
  SessionView session;
  MarketState market;
  Kit kit;
};

}  // namespace blax::testing
