// The on-screen clock: the tick rule, the carries, and that it leaves the program's own
// output alone.

#include <gtest/gtest.h>

#include "console/kit.h"
#include "platform/headless.h"
#include "tests/support/golden_screen.h"

namespace blax {
namespace {

struct ClockTest : ::testing::Test {
  HeadlessPc h;
  Kit kit{h.pc()};
  TextScreen& screen = h.screen();

  void ticks(int n) {
    for (int i = 0; i < n; ++i) h.timer().tick();
  }
  std::string shown() const { return h.text(71, 24, 8); }
};

TEST_F(ClockTest, StartBlanksTenCellsAndShowsTheTimeOfDay) {
  h.clock().set({1993, 3, 3, 9, 5, 7, 0});
  screen.clear(0x70);
  kit.startClock(71, 24, 0x1A, false);
  EXPECT_TRUE(hasText(screen, 70, 24, " ", 0x1A));
  EXPECT_TRUE(hasText(screen, 71, 24, " 9:05:07", 0x1A));
  EXPECT_TRUE(hasText(screen, 79, 24, " ", 0x1A));
  EXPECT_TRUE(hasText(screen, 80, 24, " ", 0x70));
  EXPECT_TRUE(h.timer().installed());
  kit.stopClock();
  EXPECT_FALSE(h.timer().installed());
  EXPECT_TRUE(hasRun(screen, 70, 24, 10, ' ', 0x1A));
  kit.startClock(71, 24, 0x1A, true);
  EXPECT_EQ(shown(), "00:00:00");
}

TEST_F(ClockTest, TicksPerSecondFollowTheEighteenNineteenTwentyRule) {
  kit.startClock(71, 24, 0x1A, true);
  ticks(17);
  EXPECT_EQ(shown(), "00:00:00");
  ticks(1);
  EXPECT_EQ(shown(), "00:00:01");  // the first second takes 18 ticks
  // Record the length of each following second over five cycles of 155 seconds.
  std::vector<int> lengths;
  int since = 0;
  std::string last = shown();
  while (lengths.size() < 5 * 155) {
    ticks(1);
    ++since;
    if (shown() != last) {
      lengths.push_back(since);
      since = 0;
      last = shown();
    }
  }
  for (int cycle = 0; cycle < 5; ++cycle) {
    int total = 0;
    for (int s = 0; s < 155; ++s) total += lengths[cycle * 155 + s];
    EXPECT_EQ(total, 2822) << "cycle " << cycle;
  }
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const std::size_t second = i + 2;  // the second these ticks completed
    const int want = (second - 1) % 155 == 0 ? 20 : (second - 1) % 5 == 0 ? 19 : 18;
    ASSERT_EQ(lengths[i], want) << "second " << second;
  }
}

TEST(Clock, CarriesSecondsMinutesAndHours) {
  const std::pair<DateTime, const char*> cases[] = {
      {{1993, 3, 3, 23, 59, 59, 0}, " 0:00:00"}, {{1993, 3, 3, 9, 59, 59, 0}, "10:00:00"},
      {{1993, 3, 3, 19, 59, 59, 0}, "20:00:00"}, {{1993, 3, 3, 0, 0, 59, 0}, " 0:01:00"},
      {{1993, 3, 3, 12, 34, 9, 0}, "12:34:10"},  {{1993, 3, 3, 12, 9, 59, 0}, "12:10:00"},
  };
  for (auto& [start, after] : cases) {
    HeadlessPc h("", start);
    Kit kit(h.pc());
    kit.startClock(71, 24, 0x1A, false);
    for (int i = 0; i < 18; ++i) h.timer().tick();
    EXPECT_EQ(h.text(71, 24, 8), after);
    EXPECT_EQ(kit.clockText(), after);
  }
}

TEST_F(ClockTest, CountedFromZeroTheHourKeepsItsLeadingZero) {
  kit.startClock(71, 24, 0x1A, true);
  ticks(2822 * 23 + 18);  // 3566 s = 59:26 (23 cycles after the first second)
  EXPECT_EQ(shown(), "00:59:26");
  ticks(2822 * 3);  // + 465 s
  EXPECT_EQ(shown(), "01:07:11");
}

TEST_F(ClockTest, TicksLeaveCursorAttributeAndOtherCellsAlone) {
  kit.startClock(71, 24, 0x1A, true);
  kit.write(5, 5, 0x4E, "typing");
  const int cx = screen.cursorX(), cy = screen.cursorY();
  auto before = screen.cells();
  ticks(18 * 70);
  EXPECT_EQ(screen.cursorX(), cx);
  EXPECT_EQ(screen.cursorY(), cy);
  EXPECT_EQ(kit.textAttribute(), 0x4E);
  for (int i = 0; i < TextScreen::kCells; ++i) {
    const int x = i % 80 + 1, y = i / 80 + 1;
    if (y == 24 && x >= 71 && x <= 78) continue;
    ASSERT_EQ(screen.cells()[i], before[i]) << x << "," << y;
  }
  EXPECT_EQ(shown(), "00:01:0" + std::string(1, shown()[7]));
}

TEST_F(ClockTest, RunsWhileTheProgramWaitsForAKey) {
  h.clock().set({1993, 3, 3, 9, 5, 7, 0});
  kit.startClock(71, 24, 0x1A, false);
  h.addKeys("Wait:3s Enter");
  kit.readKey();
  EXPECT_EQ(shown(), " 9:05:10");
}

TEST_F(ClockTest, TheKitRemovesItsTimerHookWhenItEnds) {
  {
    Kit other(h.pc());
    other.startClock(71, 24, 0x1A, true);
    EXPECT_TRUE(h.timer().installed());
  }
  EXPECT_FALSE(h.timer().installed());
  ticks(100);  // no handler left to call into a dead kit
}

TEST_F(ClockTest, TellsTheTimerWhichTicksShowNothing) {
  // A back end on real time sleeps until the tick that shows the next second: the hint
  // names exactly the ticks at which the clock's text changes.
  kit.startClock(71, 24, 0x1A, true);
  for (int second = 0; second < 40; ++second) {
    const std::uint64_t busy = h.timer().nextBusyTick();
    const std::string before = shown();
    while (h.timer().ticks() + 1 < busy) {
      h.timer().tick();
      ASSERT_EQ(shown(), before) << "tick " << h.timer().ticks();
    }
    h.timer().tick();
    ASSERT_NE(shown(), before) << "tick " << h.timer().ticks();
  }
  kit.stopClock();
  EXPECT_EQ(h.timer().nextBusyTick(), h.timer().ticks() + 1);  // no hint without a clock
}

}  // namespace
}  // namespace blax
