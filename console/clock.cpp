// The on-screen clock, advanced by the timer tick. It writes straight into video memory,
// so the cursor and the text attribute of the program's own output stay as they were.

#include "platform/clock.h"

#include <cstdio>

#include "console/kit.h"
#include "platform/timer.h"

namespace blax {
namespace {

// "hh:mm:ss" with a blank in place of the hour's tens digit below 10.
std::string timeOfDayText(const DateTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%02d:%02d", t.hour % 24, t.minute % 60, t.second % 60);
  return text;
}

// Two digits counting up; false when they carried past `limit` and restarted at "00".
bool increment(char& tens, char& units, char limit) {
  if (units < '9') {
    ++units;
    return true;
  }
  units = '0';
  tens = static_cast<char>(tens == ' ' ? '1' : tens + 1);
  if (tens < limit) return true;
  tens = '0';
  return false;
}

}  // namespace

void Kit::startClock(int x, int y, std::uint8_t attribute, bool fromZero) {
  clock_.x = x;
  clock_.y = y;
  clock_.attribute = attribute;
  poke(x - 1, y, attribute, "          ");
  clock_.text = fromZero ? "00:00:00" : timeOfDayText(pc_.clock.now());
  clock_.drawn = clock_.text;
  if (!clock_.installed) {
    pc_.timer.install([this] { clockTick(); });
    clock_.installed = true;
  }
  poke(x, y, attribute, clock_.text);
  pc_.timer.setQuietUntil(pc_.timer.ticks() + static_cast<std::uint64_t>(clock_.ticksLeft));
}

void Kit::stopClock() {
  if (!clock_.installed) return;
  poke(clock_.x - 1, clock_.y, clock_.attribute, "          ");
  pc_.timer.remove();
  clock_.installed = false;
}

void Kit::clockTick() {
  // Nothing changes on the screen until the second is full: the timer may let the ticks
  // until then pass in one.
  if (--clock_.ticksLeft > 0) return;
  // 18 ticks a second, 19 every fifth second and 20 every 31st time of those: 155 seconds
  // take 2822 ticks, as the timer runs at 1193182 / 65536 Hz.
  clock_.ticksLeft = 18;
  if (++clock_.seconds == 5) {
    clock_.seconds = 0;
    clock_.ticksLeft = 19;
    if (++clock_.longSeconds == 31) {
      clock_.longSeconds = 0;
      clock_.ticksLeft = 20;
    }
  }
  std::string& t = clock_.text;
  if (!increment(t[6], t[7], '6') && !increment(t[3], t[4], '6')) {
    if (t[0] == '2' && t[1] == '3') {
      t[0] = ' ';
      t[1] = '0';
    } else {
      increment(t[0], t[1], '9' + 1);
    }
  }
  drawClock();
  pc_.timer.setQuietUntil(pc_.timer.ticks() + static_cast<std::uint64_t>(clock_.ticksLeft));
}

void Kit::redrawClock() {
  if (!clock_.installed) return;
  poke(clock_.x - 1, clock_.y, clock_.attribute, "          ");
  drawClock();
}

void Kit::drawClock() {
  // All eight characters every second: a screen drawn over the clock's row since the last
  // second gets the whole time back, not just the digits that changed.
  poke(clock_.x, clock_.y, clock_.attribute, clock_.text);
  clock_.drawn = clock_.text;
}

}  // namespace blax
