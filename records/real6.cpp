/*
 * Holds the non-inline helpers of Real6: range-checked whole-number conversions, decimal text, and
 * a byte codec for plain doubles.
 */
#include "records/real6.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {

std::int32_t toInt32(double whole) {
  // Tested before the cast, because converting an out-of-range double is undefined. The argument
  // is already whole: 2147483647.5 passes when truncated but throws when rounded to 2147483648.
  if (whole < -2147483648.0 || whole > 2147483647.0) {
    throw FatalError(kRangeCheck, "number out of range for a whole number");
  }
  return static_cast<std::int32_t>(whole);
}

}  // namespace

std::int32_t Real6::truncToInt() const { return toInt32(std::trunc(v_)); }

std::int32_t Real6::roundToInt() const { return toInt32(std::round(v_)); }

std::string toString(Real6 value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value.toDouble()).ptr;
  return std::string(text, end);
}

void PrintTo(Real6 value, std::ostream* os) { *os << toString(value); }

double decodeReal6(const std::uint8_t* bytes) { return Real6::decode(bytes).toDouble(); }

void encodeReal6(double v, std::uint8_t* bytes) { Real6::fromDouble(v).encode(bytes); }

}  // namespace blax
