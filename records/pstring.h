#pragma once
// string[n]: a length byte followed by n character bytes (code page 437). The bytes are held
// as they were read, so that decoding and encoding a record gives back every byte, also a
// length byte above n and whatever follows the text; readers see the first L characters,
// L capped at n.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace blax {

template <std::size_t N>
class PString {
  static_assert(N >= 1 && N <= 255, "the length must fit its byte");

 public:
  static constexpr std::size_t kSize = N + 1;

  constexpr PString() = default;
  // Keeps the first N characters.
  constexpr PString(std::string_view s) { assign(s); }

  constexpr PString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }

  // Sets the length, copies the text and zero-fills the bytes after it.
  constexpr void assign(std::string_view s) {
    const std::size_t length = std::min(s.size(), N);
    raw_[0] = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < N; ++i) {
      raw_[i + 1] = i < length ? static_cast<std::uint8_t>(s[i]) : 0;
    }
  }

  std::string text() const {
    return std::string(reinterpret_cast<const char*>(raw_.data() + 1), length());
  }

  constexpr std::uint8_t length() const {
    return static_cast<std::uint8_t>(std::min<std::size_t>(raw_[0], N));
  }

  constexpr void encode(std::uint8_t* out) const { std::copy(raw_.begin(), raw_.end(), out); }

  static constexpr PString decode(const std::uint8_t* in) {
    PString s;
    std::copy(in, in + kSize, s.raw_.begin());
    return s;
  }

  // Compares the stored bytes, so two strings with the same text but different bytes after
  // it differ; use text() to compare what a reader sees.
  friend constexpr bool operator==(const PString&, const PString&) = default;

 private:
  std::array<std::uint8_t, kSize> raw_{};
};

}  // namespace blax
