#pragma once
// The PC speaker.

namespace blax {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // A tone of `hz` for `ms` milliseconds; it may return only once the tone has ended.
  virtual void tone(int hz, int ms) = 0;
  // The console's bell (character 7 written to the screen).
  virtual void bell() = 0;
};

}  // namespace blax
