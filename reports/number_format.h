#pragma once
// The two number formats of every report, on screen and on paper:
//   v w.d      - v rounded to d decimals, right-aligned in w characters;
//   n integer w - the whole number n right-aligned in w characters.
// A number that needs more room than w is written in full (the line widens).

#include <cstdint>
#include <string>

namespace blax {

class Real6;

// v rounded to the nearest multiple of 10^-decimals (halves away from zero), with a minus
// sign for negative values, a decimal point only when decimals > 0 (always with a digit
// before it) and no thousands separators. A value that rounds to zero is written without a
// sign. decimals is 0..9.
std::string formatFixed(double v, int width, int decimals);
std::string formatFixed(const Real6& v, int width, int decimals);

// n right-aligned in width characters; width 0 means no filling.
std::string formatInteger(std::int64_t n, int width);

}  // namespace blax
