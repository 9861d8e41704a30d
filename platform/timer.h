#pragma once
// The PC's timer tick (about 18.2065 per second) delivered to one installed handler, as
// the user timer interrupt was. The back end calls tick() from its event pump.

#include <cstdint>
#include <functional>
#include <utility>

namespace blax {

class Timer {
 public:
  // 1193182 Hz / 65536.
  static constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
  using Handler = std::function<void()>;

  void install(Handler handler) { handler_ = std::move(handler); }
  void remove() { handler_ = nullptr; }
  bool installed() const { return static_cast<bool>(handler_); }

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
};

}  // namespace blax
