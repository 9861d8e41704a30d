#pragma once
// The BIOS keyboard: a buffer of keystrokes, each a PC scan code and a character code, and
// the shift-state byte.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/events.h"

namespace blax {

struct KeyStroke {
  std::uint8_t scan = 0;
  std::uint8_t ch = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Bits of the BIOS shift-state byte.
namespace shift {
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr std::uint8_t kScrollLock = 0x10;
inline constexpr std::uint8_t kNumLock = 0x20;
inline constexpr std::uint8_t kCapsLock = 0x40;
inline constexpr std::uint8_t kInsert = 0x80;
}  // namespace shift

class Keyboard {
 public:
  // No lock key on. A terminal cannot tell the state of the lock keys, and the line
  // editor ignores Up and Down while Num Lock alone is on: reporting it on would leave the
  // arrow keys dead in every entry form.
  static constexpr std::uint8_t kDefaultShiftState = 0;

  explicit Keyboard(EventPump& events) : events_(events) {}

  // Waits for a keystroke and removes it from the buffer.
  KeyStroke read() {
    while (buffer_.empty()) events_.waitForEvents();
    KeyStroke k = buffer_.front();
    buffer_.pop_front();
    return k;
  }
  // Waits for a keystroke and returns it, leaving it in the buffer.
  KeyStroke waitForKey() {
    while (buffer_.empty()) events_.waitForEvents();
    return buffer_.front();
  }
  // True when a keystroke is waiting (takes in pending input first; never blocks).
  bool available() {
    if (buffer_.empty()) events_.pollEvents();
    return !buffer_.empty();
  }
  // Empties the buffer of keys typed so far.
  void flush() { buffer_.clear(); }

  std::uint8_t shiftState() const { return shiftState_; }

  // Back end side.
  void push(KeyStroke k) { buffer_.push_back(k); }
  void setShiftState(std::uint8_t state) { shiftState_ = state; }
  std::size_t pending() const { return buffer_.size(); }

 private:
  EventPump& events_;
  std::deque<KeyStroke> buffer_;
  std::uint8_t shiftState_ = kDefaultShiftState;
};

}  // namespace blax
