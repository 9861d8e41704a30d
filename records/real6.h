#pragma once
// Real6: the 6-byte floating-point number of the data files and of every figure the
// simulation computes. Byte 0 is the biased exponent E (0 means zero), bytes 1..5 hold a
// 39-bit fraction, least significant byte first, with the sign in bit 7 of byte 5:
// value = (-1)^sign * (1 + F / 2^39) * 2^(E - 129).
//
// A Real6 holds a double that is always exactly such a value (40 significant bits,
// magnitude 2^-128 up to just below 2^127). Arithmetic works on the integer significands,
// so every result is the exact result rounded once to 40 bits, ties away from zero; a
// double result is never rounded a second time.

#include <array>
#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "records/fatal_error.h"

namespace blax {

namespace real6_detail {

using U128 = unsigned __int128;

inline constexpr int kSignificandBits = 40;
inline constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 39;
inline constexpr int kMinBinade = -128;  // smallest power of two a Real6 can hold
inline constexpr int kMaxBinade = 126;   // largest binade; 2^127 and above overflow

// A finite non-zero value as magnitude = m * 2^e.
struct Parts {
  bool negative;
  std::uint64_t m;
  int e;
};

constexpr int bitLength(U128 x) {
  const auto hi = static_cast<std::uint64_t>(x >> 64);
  if (hi != 0) return 128 - std::countl_zero(hi);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// Splits a normal double; for a Real6 value m has exactly 40 bits.
constexpr Parts splitDouble(double v, int keepBits) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  int e = biased - 1075;
  const int drop = 53 - keepBits;
  m >>= drop;
  e += drop;
  return {(bits >> 63) != 0, m, e};
}

// q in [2^39, 2^40), binade (e + 39) within range.
constexpr double assemble(bool negative, std::uint64_t q, int e) {
  const int binade = e + 39;
  const std::uint64_t bits = (std::uint64_t{negative} << 63) |
                             (static_cast<std::uint64_t>(binade + 1023) << 52) |
                             ((q - kHiddenBit) << 13);
  return std::bit_cast<double>(bits);
}

[[noreturn]] inline void overflow() {
  throw FatalError(kFloatingOverflow, "floating point overflow");
}

// Rounds the exact magnitude M * 2^e to 40 significant bits, ties away from zero. An exact
// magnitude below 2^-128 gives 0; one that rounds to 2^127 or more is an overflow.
constexpr double roundExact(bool negative, U128 M, int e) {
  if (M == 0) return 0.0;
  const int length = bitLength(M);
  if (length - 1 + e < kMinBinade) return 0.0;
  std::uint64_t q;
  if (length > kSignificandBits) {
    int shift = length - kSignificandBits;
    const U128 rest = M & ((U128{1} << shift) - 1);
    q = static_cast<std::uint64_t>(M >> shift);
    if (rest >= (U128{1} << (shift - 1))) ++q;
    if (q == (kHiddenBit << 1)) {
      q >>= 1;
      ++shift;
    }
    e += shift;
  } else {
    q = static_cast<std::uint64_t>(M) << (kSignificandBits - length);
    e -= kSignificandBits - length;
  }
  if (e + 39 > kMaxBinade) overflow();
  return assemble(negative, q, e);
}

}  // namespace real6_detail

class Real6 {
 public:
  constexpr Real6() = default;
  // Every int has at most 32 significant bits, so this is exact.
  constexpr Real6(int v) : v_(v) {}
  // Other integers: exact up to 40 significant bits, rounded once beyond that.
  template <std::integral T>
  requires(!std::same_as<T, int>) constexpr Real6(T v) {
    const bool negative = v < 0;
    const auto magnitude = negative ? real6_detail::U128{0} - static_cast<real6_detail::U128>(v)
                                    : static_cast<real6_detail::U128>(v);
    v_ = real6_detail::roundExact(negative, magnitude, 0);
  }
  // A double must go through fromDouble, so that its rounding is visible where it happens
  // (and `x * 2.5` cannot silently become `x * 2`).
  template <std::floating_point T>
  Real6(T) = delete;

  // Nearest Real6, ties away from zero; magnitudes below 2^-128 give 0. Overflow (2^127 or
  // more after rounding, or an infinity) and NaN throw FatalError.
  static constexpr Real6 fromDouble(double d) {
    if (d != d) throw FatalError(kInvalidFloatingOperation, "invalid floating point operation");
    if (d == 0.0) return Real6();
    const double magnitude = d < 0 ? -d : d;
    if (magnitude < 0x1p-128) return Real6();
    if (magnitude > 0x1p127) real6_detail::overflow();
    const auto p = real6_detail::splitDouble(d, 53);
    return fromExact(real6_detail::roundExact(p.negative, p.m, p.e));
  }

  constexpr double toDouble() const { return v_; }

  // Any six bytes give a value; an exponent byte of 0 is zero whatever the rest holds.
  static constexpr Real6 decode(const std::uint8_t* bytes) {
    if (bytes[0] == 0) return Real6();
    std::uint64_t fraction = bytes[5] & 0x7f;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
    const bool negative = (bytes[5] & 0x80) != 0;
    return fromExact(
        real6_detail::assemble(negative, fraction | real6_detail::kHiddenBit, bytes[0] - 129 - 39));
  }

  constexpr void encode(std::uint8_t* bytes) const {
    if (v_ == 0.0) {
      for (int i = 0; i < 6; ++i) bytes[i] = 0;
      return;
    }
    const auto p = real6_detail::splitDouble(v_, 40);
    std::uint64_t fraction = p.m - real6_detail::kHiddenBit;
    bytes[0] = static_cast<std::uint8_t>(p.e + 39 + 129);
    for (int i = 1; i <= 5; ++i) {
      bytes[i] = static_cast<std::uint8_t>(fraction & 0xff);
      fraction >>= 8;
    }
    if (p.negative) bytes[5] |= 0x80;
  }

  constexpr std::array<std::uint8_t, 6> bytes() const {
    std::array<std::uint8_t, 6> out{};
    encode(out.data());
    return out;
  }

  constexpr Real6 operator-() const { return v_ == 0.0 ? Real6() : fromExact(-v_); }

  friend constexpr Real6 operator+(Real6 a, Real6 b) { return add(a, b, false); }
  friend constexpr Real6 operator-(Real6 a, Real6 b) { return add(a, b, true); }

  friend constexpr Real6 operator*(Real6 a, Real6 b) {
    if (a.isZero() || b.isZero()) return Real6();
    const auto pa = real6_detail::splitDouble(a.v_, 40);
    const auto pb = real6_detail::splitDouble(b.v_, 40);
    return fromExact(real6_detail::roundExact(pa.negative != pb.negative,
                                              real6_detail::U128{pa.m} * pb.m, pa.e + pb.e));
  }

  friend constexpr Real6 operator/(Real6 a, Real6 b) {
    if (b.isZero()) throw FatalError(kDivisionByZero, "division by zero");
    if (a.isZero()) return Real6();
    const auto pa = real6_detail::splitDouble(a.v_, 40);
    const auto pb = real6_detail::splitDouble(b.v_, 40);
    // 42 extra quotient bits plus a sticky bit for the remainder decide the rounding.
    const real6_detail::U128 numerator = real6_detail::U128{pa.m} << 42;
    const real6_detail::U128 quotient = numerator / pb.m;
    const bool inexact = numerator % pb.m != 0;
    return fromExact(real6_detail::roundExact(
        pa.negative != pb.negative, (quotient << 1) | (inexact ? 1 : 0), pa.e - pb.e - 43));
  }

  constexpr Real6& operator+=(Real6 o) { return *this = *this + o; }
  constexpr Real6& operator-=(Real6 o) { return *this = *this - o; }
  constexpr Real6& operator*=(Real6 o) { return *this = *this * o; }
  constexpr Real6& operator/=(Real6 o) { return *this = *this / o; }

  friend constexpr bool operator==(Real6 a, Real6 b) { return a.v_ == b.v_; }
  friend constexpr std::partial_ordering operator<=>(Real6 a, Real6 b) { return a.v_ <=> b.v_; }

  // Toward zero; a result outside the 32-bit range throws FatalError.
  std::int32_t truncToInt() const;
  // Halves away from zero; a result outside the 32-bit range throws FatalError.
  std::int32_t roundToInt() const;

  constexpr bool isZero() const { return v_ == 0.0; }

 private:
  static constexpr Real6 fromExact(double v) {
    Real6 r;
    r.v_ = v;
    return r;
  }

  static constexpr Real6 add(Real6 a, Real6 b, bool subtract) {
    if (b.isZero()) return a;
    if (subtract) b = -b;
    if (a.isZero()) return b;
    auto pa = real6_detail::splitDouble(a.v_, 40);
    auto pb = real6_detail::splitDouble(b.v_, 40);
    if (pa.e < pb.e) {
      const auto t = pa;
      pa = pb;
      pb = t;
    }
    // Beyond a distance of 80 bits the smaller operand only acts as a sticky bit far below
    // the rounding position, so it is replaced by 1 there.
    const int distance = pa.e - pb.e;
    real6_detail::U128 big, small;
    int e;
    if (distance > 80) {
      big = real6_detail::U128{pa.m} << 80;
      small = 1;
      e = pa.e - 80;
    } else {
      big = real6_detail::U128{pa.m} << distance;
      small = pb.m;
      e = pb.e;
    }
    if (pa.negative == pb.negative) {
      return fromExact(real6_detail::roundExact(pa.negative, big + small, e));
    }
    if (big >= small) return fromExact(real6_detail::roundExact(pa.negative, big - small, e));
    return fromExact(real6_detail::roundExact(pb.negative, small - big, e));
  }

  double v_ = 0.0;
};

constexpr Real6 abs(Real6 x) { return x < Real6() ? -x : x; }

// 0.01_r6 == Real6::fromDouble(0.01): the literal is first the nearest double.
constexpr Real6 operator""_r6(long double v) { return Real6::fromDouble(static_cast<double>(v)); }
constexpr Real6 operator""_r6(unsigned long long v) {
  return Real6::fromDouble(static_cast<double>(v));
}

// The value in shortest round-trip decimal, e.g. "1234.5" (for messages and test output).
std::string toString(Real6 value);
// Lets test frameworks print a Real6 by its value.
void PrintTo(Real6 value, std::ostream* os);

// The file codec on host doubles: decoding is exact, encoding rounds as fromDouble does.
double decodeReal6(const std::uint8_t* bytes);
void encodeReal6(double v, std::uint8_t* bytes);

}  // namespace blax
