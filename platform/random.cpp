/*
 * Draws uniform whole numbers from a Mersenne Twister engine, with scripted values served ahead of
 * it.
 */
#include "platform/random.h"

namespace blax {
namespace {

int draw(std::mt19937& engine, int n) {
  if (n <= 0) return 0;
  return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(engine));
}

}  // namespace

void ClockRandom::randomize() {
  const DateTime t = clock_.now();
  engine_.seed(
      static_cast<std::uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths));
}

int ClockRandom::next(int n) { return draw(engine_, n); }

int ScriptedRandom::next(int n) {
  // Returning before the pop keeps the scripted value for a later call.
  if (n <= 0) return 0;
  if (!script_.empty()) {
    const int v = script_.front();
    script_.pop_front();
    // -1 with n = 6 gives -1, then 5.
    return ((v % n) + n) % n;
  }
  return draw(engine_, n);
}

}  // namespace blax
