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

// v rounded to a whole number, right-aligned in `width` characters and never wider, for a
// column that must stay under its heading; `grouped` separates the thousands with commas.
// A number that does not fit is written shorter, with a unit: K, M, B or T (thousands to
// trillions) and up to two decimals ("1.23M", "-100.0K"), beyond those as a power of ten
// ("1.7E38"); any value of a record fits in 6 characters. Width below 4 may show "*"s.
std::string formatWholeFitted(double v, int width, bool grouped = false);
std::string formatWholeFitted(const Real6& v, int width, bool grouped = false);

}  // namespace blax
