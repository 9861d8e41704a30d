#pragma once
// The number readers of the entry fields: each reads a whole text, as typed, and gives the
// value only when the text reads and lies in the reader's range.

#include <cstdint>
#include <optional>
#include <string_view>

#include "records/real6.h"

namespace blax {

// Three characters with the point second (5.5) or four with it third (12.5) read as a
// real number, any other text as a whole number; within a percent decision's range
// (0 to 99.9).
std::optional<Real6> readPercent(std::string_view text);
// A real number in ordinary decimal notation (point and exponent allowed); 0 or more.
std::optional<Real6> readNonNegativeReal(std::string_view text);
// A whole number that fits 16 bits; 0 or more.
std::optional<std::int16_t> readNonNegativeInteger(std::string_view text);
// A whole number with an optional sign that fits 16 bits.
std::optional<std::int16_t> readInteger(std::string_view text);

}  // namespace blax
