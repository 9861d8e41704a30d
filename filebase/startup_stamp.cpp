/*
 * Turns a clock reading into two-character texts, which Filebase::checkLogDate joins and compares
 * as strings with the logged stamp.
 */
#include "filebase/startup_stamp.h"

#include <cstdio>

namespace blax {
namespace {

std::string twoChars(int value, char pad) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", value);
  std::string result(text);
  // Only 0 to 9 come out with a blank: 7 with pad '0' becomes "07".
  if (result.size() == 2 && result[0] == ' ') result[0] = pad;
  return result;
}

}  // namespace

StartupStamp makeStartupStamp(const StampTime& t, SecondsPadding seconds) {
  StartupStamp s;
  char year[16];
  std::snprintf(year, sizeof year, "%04d", t.year);
  // The last two of four digits: 1993 gives "93".
  s.yy = std::string(year).substr(2, 2);
  s.mm = twoChars(t.month, '0');
  s.dd = twoChars(t.day, '0');
  s.hh = twoChars(t.hour, ' ');
  s.mi = twoChars(t.minute, '0');
  s.ss = twoChars(t.second, seconds == SecondsPadding::kZero ? '0' : ' ');
  return s;
}

}  // namespace blax
