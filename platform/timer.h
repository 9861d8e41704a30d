#pragma once
// The PC's timer tick (about 18.2065 per second) delivered to one installed handler, as
// the user timer interrupt was. The back end calls tick() from its event pump.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace blax {

class Timer {
 public:
  // 1193182 Hz / 65536.
  static constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
  using Handler = std::function<void()>;

  void install(Handler handler) {
    handler_ = std::move(handler);
    quietUntil_ = 0;
  }
  void remove() {
    handler_ = nullptr;
    quietUntil_ = 0;
  }
  bool installed() const { return static_cast<bool>(handler_); }

  // The handler tells that it will show nothing before tick number `tick` (as counted by
  // ticks()). A back end on real time may then sleep until that tick is due and deliver the
  // ticks in between together, instead of waking for each.
  void setQuietUntil(std::uint64_t tick) { quietUntil_ = tick; }
  // The first tick the handler may show something at: never before the next one.
  std::uint64_t nextBusyTick() const { return std::max(ticks_ + 1, quietUntil_); }

  // Back end side: one tick has passed.
  void tick() {
    ++ticks_;
    if (handler_) handler_();
  }
  // Ticks since the back end started.
  std::uint64_t ticks() const { return ticks_; }

  // Ticks that fit into `ms` milliseconds since time zero, rounded down.
  static std::uint64_t ticksIn(std::uint64_t ms) { return ms * 1193182ULL / 65536000ULL; }

 private:
  Handler handler_;
  std::uint64_t ticks_ = 0;
  std::uint64_t quietUntil_ = 0;
};

}  // namespace blax
