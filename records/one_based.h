#pragma once
// Fixed arrays addressed the way the game numbers things: departments 1..4, stores 1..4,
// history slots 1..6, factors 1..163, activity summary slots 1..28.

#include <array>
#include <cstddef>

#include "records/fatal_error.h"

namespace blax {

template <class T, std::size_t N>
class OneBased {
 public:
  static constexpr std::size_t size() { return N; }

  // An index outside 1..N is a range-check error, never a write past the array.
  constexpr T& operator[](std::size_t i) {
    check(i);
    return items_[i - 1];
  }
  constexpr const T& operator[](std::size_t i) const {
    check(i);
    return items_[i - 1];
  }

  constexpr T* begin() { return items_.data(); }
  constexpr T* end() { return items_.data() + N; }
  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + N; }

  friend constexpr bool operator==(const OneBased&, const OneBased&) = default;

 private:
  static constexpr void check(std::size_t i) {
    if (i < 1 || i > N) throw FatalError(kRangeCheck, "index out of range");
  }

  std::array<T, N> items_{};
};

}  // namespace blax
