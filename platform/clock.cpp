/*
 * Gives the date and time of day either from the system's clock in local time or from a stored
 * millisecond count. VirtualClock::set turns a date and time into that count and now turns it
 * back, with no time zone involved. Both clocks cut the time to hundredths of a second.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace blax {
namespace {

using namespace std::chrono;

DateTime fromLocalMilliseconds(std::int64_t ms) {
  // Rounding down keeps times before 1970 right: -1 ms falls on 31 December 1969 with 86399999 ms
  // in the day, which gives 23:59:59.99.
  const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
  const year_month_day ymd(day);
  std::int64_t inDay = ms - duration_cast<milliseconds>(day.time_since_epoch()).count();
  DateTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hour = static_cast<int>(inDay / 3600000);
  t.minute = static_cast<int>(inDay / 60000 % 60);
  t.second = static_cast<int>(inDay / 1000 % 60);
  t.hundredths = static_cast<int>(inDay / 10 % 100);
  return t;
}

}  // namespace

DateTime SystemClock::now() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second shows as :59 rather than :60, which no screen or record expects.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return t;
}

DateTime VirtualClock::now() const { return fromLocalMilliseconds(ms_); }

void VirtualClock::set(const DateTime& t) {
  const sys_days day = year_month_day(year(t.year), month(static_cast<unsigned>(t.month)),
                                      std::chrono::day(static_cast<unsigned>(t.day)));
  // For 01:02:03.04 the day's part is 3723 * 1000 + 4 * 10 = 3723040 ms.
  ms_ = duration_cast<milliseconds>(day.time_since_epoch()).count() +
        ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 +
        t.hundredths * 10;
}

}  // namespace blax
