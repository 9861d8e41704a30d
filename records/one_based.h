#pragma once
// Fixed arrays addressed the way the game numbers things: departments 1..4, stores 1..4,
// history slots 1..6, factors 1..163, activity summary slots 1..28.

#include <array>
#include <cassert>
#include <cstddef>

namespace blax {

template <class T, std::size_t N>
class OneBased {
 public:
  static constexpr std::size_t size() { return N; }

  constexpr T& operator[](std::size_t i) {
    assert(i >= 1 && i <= N);
    return items_[i - 1];
  }
  constexpr const T& operator[](std::size_t i) const {
    assert(i >= 1 && i <= N);
    return items_[i - 1];
  }

  constexpr T* begin() { return items_.data(); }
  constexpr T* end() { return items_.data() + N; }
  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + N; }

  friend constexpr bool operator==(const OneBased&, const OneBased&) = default;

 private:
  std::array<T, N> items_{};
};

}  // namespace blax
