#pragma once
// The random number generator: randomize() seeds it from the time of day, next(n) draws a
// whole number 0..n-1.

#include <cstdint>
#include <deque>
#include <random>

#include "platform/clock.h"

namespace blax {

class Random {
 public:
  virtual ~Random() = default;
  virtual void randomize() = 0;
  // 0..n-1; 0 when n <= 0.
  virtual int next(int n) = 0;
};

// Seeded from the clock's time of day on randomize().
class ClockRandom : public Random {
 public:
  explicit ClockRandom(const Clock& clock) : clock_(clock) {}
  void randomize() override;
  int next(int n) override;
  void seed(std::uint32_t s) { engine_.seed(s); }

 private:
  const Clock& clock_;
  std::mt19937 engine_{0};
};

// For tests: a fixed seed (randomize() does not reseed), and optionally a script of values
// returned first (each taken modulo n).
class ScriptedRandom : public Random {
 public:
  explicit ScriptedRandom(std::uint32_t seed = 1) : engine_(seed) {}
  void randomize() override { ++randomizeCalls_; }
  int next(int n) override;
  void seed(std::uint32_t s) { engine_.seed(s); }
  void script(std::initializer_list<int> values) { script_.insert(script_.end(), values); }
  int randomizeCalls() const { return randomizeCalls_; }

 private:
  std::mt19937 engine_;
  std::deque<int> script_;
  int randomizeCalls_ = 0;
};

}  // namespace blax
