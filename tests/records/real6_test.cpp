/*
 * Checks Real6 against hand-worked values: its byte form, rounding, arithmetic, conversion to int,
 * literals and text. Values come from raw bytes through fromBytes, or from numbers through
 * Real6::fromDouble and the integer constructors. Expected failures run inside fatalCode, which
 * turns a thrown FatalError into a code to compare. In the byte lists the first byte is the
 * exponent, 0x81 for 2^0; the fraction follows low byte first, with the sign in the top bit of the
 * last byte. The tests share no state.
 */
#include "records/real6.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "records/fatal_error.h"

namespace blax {
namespace {

using Six = std::array<std::uint8_t, 6>;

Real6 fromBytes(const Six& b) { return Real6::decode(b.data()); }

// Returns 0 when f ends normally, so a failure that does not happen shows up as a wrong code.
// Exceptions of other types pass through to GoogleTest.
int fatalCode(auto&& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.code();
  }
  return 0;
}

TEST(Real6Codec, ExponentZeroIsZeroWhateverTheOtherBytes) {
  for (const Six& b : {Six{0, 0, 0, 0, 0, 0}, Six{0, 1, 2, 3, 4, 5}, Six{0, 0, 0, 0, 0, 0x80},
                       Six{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}) {
    const Real6 v = fromBytes(b);
    EXPECT_TRUE(v.isZero());
    EXPECT_EQ(v.toDouble(), 0.0);
    // -0.0 == 0.0 holds for doubles, so the line above cannot tell whether the 0x80 sign bit was
    // dropped.
    EXPECT_FALSE(std::signbit(v.toDouble()));
    EXPECT_EQ(v.bytes(), Six{});
  }
}

TEST(Real6Codec, KnownBytesBothWays) {
  struct Case {
    Six bytes;
    double value;
  };
  for (const Case& c : {
           // 100 = 1.5625 * 2^6: the exponent byte is 0x81 + 6 = 0x87, and 0x48 / 0x80 = 0.5625 is
           // the fraction.
           Case{{0x81, 0, 0, 0, 0, 0x00}, 1.0}, Case{{0x87, 0, 0, 0, 0, 0x48}, 100.0},
           Case{{0x81, 0, 0, 0, 0, 0x80}, -1.0}, Case{{0x80, 0, 0, 0, 0, 0x00}, 0.5},
           Case{{0x01, 0, 0, 0, 0, 0x00}, 0x1p-128},                        // smallest
           Case{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0x1.fffffffffep126},  // largest
           Case{{0x81, 0x01, 0, 0, 0, 0x00}, 1.0 + 0x1p-39},                // lowest bit
       }) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(fromBytes(c.bytes).toDouble(), c.value);
    EXPECT_EQ(decodeReal6(c.bytes.data()), c.value);
    EXPECT_EQ(Real6::fromDouble(c.value).bytes(), c.bytes);
    Six out{};
    encodeReal6(c.value, out.data());
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(Real6Codec, OneTenthBecomesTheNearestFortyBitValue) {
  const Real6 tenth = Real6::fromDouble(0.1);
  // 0.1 = 1.6 * 2^-4; 0.6 * 2^39 = 329853488332.8 rounds to 0x4CCCCCCCCD.
  EXPECT_EQ(tenth.bytes(), (Six{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}));
  EXPECT_NE(tenth.toDouble(), 0.1);
  // 0x7D is 0x81 - 4, so the last of the 39 fraction bits weighs 2^-43.
  EXPECT_LE(std::fabs(tenth.toDouble() - 0.1), 0x1p-44);  // half a unit in the last place
  EXPECT_EQ(fromBytes(tenth.bytes()), tenth);
}

TEST(Real6FromDouble, RoundsOnceToNearestTiesAway) {
  struct Case {
    double in;
    double out;
  };
  // Underflow is judged before rounding and overflow after it: 2^-128 * (1 - 2^-50) would round up
  // to 2^-128 at 40 bits, yet must give zero. The last row lies one double step below the tie that
  // the next test expects to overflow.
  for (const Case& c : {
           Case{1.0 + 0x1p-40, 1.0 + 0x1p-39},            // tie: away from zero
           Case{-(1.0 + 0x1p-40), -(1.0 + 0x1p-39)},      // tie, negative
           Case{1.0 + 0x1p-39 + 0x1p-40, 1.0 + 0x1p-38},  // tie, odd below: still away
           Case{1.0 + 0x1p-40 - 0x1p-52, 1.0},            // just below the tie
           Case{1.0 + 0x1p-40 + 0x1p-52, 1.0 + 0x1p-39},  // just above
           Case{2.0 - 0x1p-41, 2.0},                      // carries into the exponent
           Case{0x1p-128, 0x1p-128},                      // smallest stays
           Case{0x1p-128 * (1 - 0x1p-50), 0.0},           // below the smallest: zero
           Case{0x1p-129, 0.0},                           // far below
           Case{std::numeric_limits<double>::denorm_min(), 0.0}, Case{-0.0, 0.0},
           Case{0x1.ffffffffffp126 - 0x1p74, 0x1.fffffffffep126},  // below the top tie
       }) {
    SCOPED_TRACE(c.in);
    const Real6 r = Real6::fromDouble(c.in);
    EXPECT_EQ(r.toDouble(), c.out);
    EXPECT_FALSE(std::signbit(r.toDouble()) && r.isZero()) << "negative zero kept";
  }
}

TEST(Real6FromDouble, OverflowAndNaNAreFatal) {
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(0x1p127); }), kFloatingOverflow);
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(-0x1p127); }), kFloatingOverflow);
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(0x1.ffffffffffp126); }), kFloatingOverflow)
      << "rounds up to 2^127";
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(std::numeric_limits<double>::infinity()); }),
            kFloatingOverflow);
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(std::numeric_limits<double>::quiet_NaN()); }),
            kInvalidFloatingOperation);
}

TEST(Real6Arithmetic, FailuresAreFatalWithTheirCodes) {
  const Real6 big = fromBytes({0xFF, 0, 0, 0, 0, 0});   // 2^126
  const Real6 tiny = fromBytes({0x01, 0, 0, 0, 0, 0});  // 2^-128
  EXPECT_EQ(fatalCode([] { (void)(Real6(1) / Real6()); }), kDivisionByZero);
  // 0 / 0 counts as division by zero, not as an invalid operation.
  EXPECT_EQ(fatalCode([] { (void)(Real6() / Real6()); }), kDivisionByZero);
  EXPECT_EQ(fatalCode([&] { (void)(big + big); }), kFloatingOverflow);
  EXPECT_EQ(fatalCode([&] { (void)(big * 2); }), kFloatingOverflow);
  EXPECT_EQ(fatalCode([&] { (void)(big / Real6::fromDouble(0.5)); }), kFloatingOverflow);
  EXPECT_EQ(fatalCode([&] { (void)(big - (-big)); }), kFloatingOverflow);
  EXPECT_EQ((tiny * Real6::fromDouble(0.5)), Real6()) << "underflow gives zero";
  EXPECT_EQ((tiny / 3), Real6());
  EXPECT_EQ((tiny * tiny), Real6());
  Real6 r = 5;
  EXPECT_EQ(fatalCode([&] { r /= 0; }), kDivisionByZero);
  EXPECT_EQ(r, Real6(5)) << "a failed operation leaves its target alone";
}

TEST(Real6Arithmetic, ExactCasesAndSigns) {
  const Real6 a = Real6::fromDouble(1234.5);
  EXPECT_EQ(a - a, Real6());
  // Comparing bytes also catches a sign bit or stray fraction left on a zero, which a comparison
  // of doubles could miss.
  EXPECT_EQ((a - a).bytes(), Six{}) << "cancellation gives the one zero";
  EXPECT_EQ((-a + a).bytes(), Six{});
  EXPECT_EQ((-Real6()).bytes(), Six{});
  EXPECT_EQ(a * 100, Real6(123450));
  EXPECT_EQ(Real6(7) / 2, Real6::fromDouble(3.5));
  EXPECT_EQ(Real6(-7) / 2, Real6::fromDouble(-3.5));
  EXPECT_EQ(Real6(-3) * Real6(-4), Real6(12));
  EXPECT_EQ(Real6(3) - 5, Real6(-2));
  EXPECT_EQ(abs(Real6(-3)), Real6(3));
  EXPECT_EQ(abs(Real6(3)), Real6(3));
  Real6 x = 10;
  x += 5;
  x -= 1;
  x *= 3;
  x /= 7;
  EXPECT_EQ(x, Real6(6));
  EXPECT_LT(Real6(-1), Real6());
  EXPECT_GT(Real6::fromDouble(0.1), Real6());
  EXPECT_EQ(Real6(2147483647).toDouble(), 2147483647.0);
  EXPECT_EQ(Real6(-2147483647 - 1).toDouble(), -2147483648.0);
}

TEST(Real6Arithmetic, ResultsAreRoundedOnceNotViaDouble) {
  // 1 + 2^-40: a tie, rounded away from zero to 1 + 2^-39.
  const Real6 one = 1;
  // Exponent byte 0x81 - 40 stands for 2^-40, half the weight of the last bit of 1.
  const Real6 halfUlp = fromBytes({0x81 - 40, 0, 0, 0, 0, 0});
  EXPECT_EQ((one + halfUlp).toDouble(), 1.0 + 0x1p-39);
  EXPECT_EQ((-one - halfUlp).toDouble(), -(1.0 + 0x1p-39));
  // (1 + 2^-39)^2 = 1 + 2^-38 + 2^-78: a sticky bit below the tie of a double-rounding trap.
  const Real6 justAbove = fromBytes({0x81, 0x01, 0, 0, 0, 0});
  EXPECT_EQ((justAbove * justAbove).toDouble(), 1.0 + 0x1p-38);
  // 1/7 rounds down (fraction ...249.14), 2/3 rounds up (...AAA.67).
  EXPECT_EQ((Real6(1) / 7).bytes(), (Six{0x7E, 0x49, 0x92, 0x24, 0x49, 0x12}));
  // 2/3 = 4/3 * 2^-1, hence exponent byte 0x80; the fraction 1/3 * 2^39 is 0x2AAAAAAAAA and two
  // thirds, which rounds up to end in AB.
  EXPECT_EQ((Real6(2) / 3).bytes(), (Six{0x80, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}));
  // A tiny operand far below the rounding position only makes a difference on a tie.
  const Real6 tiny = fromBytes({0x02, 0, 0, 0, 0, 0});
  EXPECT_EQ(one + tiny, one);
  // Just below 1 the spacing halves to 2^-40, and the result must still not step down to 1 -
  // 2^-40.
  EXPECT_EQ(one - tiny, one);
}

TEST(Real6FromInteger, WideIntegersRoundOnce) {
  EXPECT_EQ(Real6(std::int64_t{1} << 40).toDouble(), 0x1p40);
  EXPECT_EQ(Real6((std::int64_t{1} << 40) - 1).toDouble(), 0x1p40 - 1) << "40 bits are exact";
  // At 2^41 a unit in the last place is 4.
  EXPECT_EQ(Real6((std::int64_t{1} << 41) + 1).toDouble(), 0x1p41);
  EXPECT_EQ(Real6((std::int64_t{1} << 41) + 2).toDouble(), 0x1p41 + 4) << "tie, away from zero";
  EXPECT_EQ(Real6(-(std::int64_t{1} << 41) - 2).toDouble(), -0x1p41 - 4);
  EXPECT_EQ(Real6((std::int64_t{1} << 41) + 3).toDouble(), 0x1p41 + 4);
  // The magnitude 2^63 does not fit std::int64_t, so the value cannot simply be negated in that
  // type before conversion.
  EXPECT_EQ(Real6(std::numeric_limits<std::int64_t>::min()).toDouble(), -0x1p63);
  // 2^64 - 1 is 64 one bits and rounds up to 2^64; read as signed it would come out as -1.
  EXPECT_EQ(Real6(std::numeric_limits<std::uint64_t>::max()).toDouble(), 0x1p64);
  EXPECT_EQ(Real6(std::uint8_t{200}), Real6(200));
  EXPECT_EQ(Real6(std::size_t{0}), Real6());
}

TEST(Real6ToInt, TruncateAndRoundHalvesAway) {
  struct Case {
    double in;
    std::int32_t trunc;
    std::int32_t round;
  };
  // Halves move away from zero, so -0.5 rounds to -1 but truncates to 0. 2147483647.25 needs 33
  // significant bits, so Real6 holds it exactly, and both results still fit.
  for (const Case& c : {Case{0.0, 0, 0}, Case{2.5, 2, 3}, Case{-2.5, -2, -3}, Case{2.4999, 2, 2},
                        Case{-0.5, 0, -1}, Case{0.5, 0, 1}, Case{-1.9, -1, -2}, Case{2.75, 2, 3},
                        Case{-2.75, -2, -3}, Case{2147483647.0, 2147483647, 2147483647},
                        Case{-2147483648.0, -2147483647 - 1, -2147483647 - 1},
                        Case{2147483647.25, 2147483647, 2147483647}}) {
    SCOPED_TRACE(c.in);
    const Real6 r = Real6::fromDouble(c.in);
    EXPECT_EQ(r.truncToInt(), c.trunc);
    EXPECT_EQ(r.roundToInt(), c.round);
  }
}

TEST(Real6ToInt, OutsideTheIntRangeIsFatal) {
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(2147483648.0).truncToInt(); }), kRangeCheck);
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(-2147483649.0).truncToInt(); }), kRangeCheck);
  // The limit applies to the result, not the input: 2147483647.5 rounds to 2147483648 and fails,
  // though truncating it would give 2147483647.
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(2147483647.5).roundToInt(); }), kRangeCheck);
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(-2147483648.5).roundToInt(); }), kRangeCheck);
  // 1e30 exceeds even 64 bits, so a range check made after a conversion to std::int64_t would come
  // too late.
  EXPECT_EQ(fatalCode([] { Real6::fromDouble(1e30).roundToInt(); }), kRangeCheck);
  EXPECT_EQ(Real6::fromDouble(-2147483648.75).truncToInt(), -2147483647 - 1);
}

TEST(Real6Literals, SameAsFromDoubleAndUsableAtCompileTime) {
  EXPECT_EQ(0.01_r6, Real6::fromDouble(0.01));
  EXPECT_EQ(12_r6, Real6(12));
  // The compiler does this arithmetic, so the literals and the operators used here must stay
  // constexpr.
  constexpr Real6 sum = 0.5_r6 + 0.25_r6;
  static_assert(sum == 0.75_r6);
  static_assert((1_r6 / 4_r6).toDouble() == 0.25);
  // Doubles do not convert silently: that would drop their fraction on the way through int.
  static_assert(!std::is_convertible_v<double, Real6>);
  static_assert(std::is_convertible_v<int, Real6>);
}

TEST(Real6Text, ShortestDecimalThatReadsBackExactly) {
  EXPECT_EQ(toString(Real6(-100)), "-100");
  EXPECT_EQ(toString(Real6()), "0");
  EXPECT_EQ(toString(Real6::fromDouble(0.5)), "0.5");
  const Real6 tenth = Real6::fromDouble(0.1);
  // Reading "0.1" back would give tenth too, since fromDouble rounds; the text must still show the
  // value really stored.
  EXPECT_NE(toString(tenth), "0.1") << "0.1 itself is not a Real6";
  EXPECT_EQ(Real6::fromDouble(std::stod(toString(tenth))), tenth);
  // GoogleTest must find a printer for Real6, so that failure messages show decimals, not raw
  // bytes.
  EXPECT_EQ(::testing::PrintToString(Real6(7)), "7");
}

}  // namespace
}  // namespace blax
