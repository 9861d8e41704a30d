#pragma once
// Date and time of day. The system clock reads the host's local time; the virtual clock is
// set and advanced by tests and by the headless back end.

#include <cstdint>

namespace blax {

struct DateTime {
  int year = 1993, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;
};

class SystemClock : public Clock {
 public:
  DateTime now() const override;
};

class VirtualClock : public Clock {
 public:
  VirtualClock() = default;
  explicit VirtualClock(const DateTime& start) { set(start); }
  DateTime now() const override;
  void set(const DateTime& t);
  // Moves on by `ms` milliseconds, carrying into the date.
  void advance(std::int64_t ms) { ms_ += ms; }
  // Milliseconds since 1970-01-01 00:00 of the virtual local time.
  std::int64_t millisecondsSinceEpoch() const { return ms_; }

 private:
  std::int64_t ms_ = 725846400000;  // 1993-01-01 00:00:00
};

}  // namespace blax
