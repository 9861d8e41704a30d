#pragma once
// The date and time texts a run takes once at start-up and stores wherever a record holds a
// date (YYMMDD) or a time (hhmm, or hhmmss in the system log).

#include <string>

namespace blax {

// A moment read from the system clock.
struct StampTime {
  int year = 0;  // four digits, e.g. 1993
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The game writes seconds below 10 with a leading blank, the initializer with a leading "0".
enum class SecondsPadding { kBlank, kZero };

struct StartupStamp {
  std::string yy, mm, dd, hh, mi, ss;  // two characters each

  std::string date() const { return yy + mm + dd; }        // YYMMDD
  std::string time() const { return hh + mi; }             // hhmm
  std::string logTime() const { return hh + mi + ss; }     // hhmmss
  std::string full() const { return date() + logTime(); }  // the 12-character start-up stamp
};

// Month, day and minutes carry a leading "0"; the hour a leading blank.
StartupStamp makeStartupStamp(const StampTime& t, SecondsPadding seconds = SecondsPadding::kBlank);

}  // namespace blax
