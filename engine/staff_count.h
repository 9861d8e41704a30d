#pragma once
// Applying a decided staff change to a staff count.

#include <cstdint>

namespace blax {

// A change that would take the count outside 1..254 leaves it at the nearer bound: the count
// is one byte and never wraps, and a count of 0 would make the department 2 load divide by
// zero. The decision form refuses such changes, but a stored decision can still hold one.
constexpr std::uint8_t changedStaffCount(std::uint8_t staff, std::int16_t change) {
  const int n = staff + change;
  return static_cast<std::uint8_t>(n < 1 ? 1 : n > 254 ? 254 : n);
}

}  // namespace blax
