// Real6 arithmetic against GNU MPFR on over a million operand pairs per operation.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/fatal_error.h"
#include "records/real6.h"
#include "tests/records/mpfr_oracle.h"

namespace blax {
namespace {

using test_support::describe;
using test_support::Oracle;
using test_support::ours;
using test_support::Outcome;

// Base 0 accepts decimal, 0x hex or leading-0 octal. Failure messages print the seed in hex
// without 0x, so add the prefix when setting it again.
std::uint64_t testSeed() {
  const char* text = std::getenv("BLAX_REAL6_SEED");
  return text != nullptr ? std::strtoull(text, nullptr, 0) : 0x5EED2026'1218ull;
}

// Operands built from their bytes, leaning on the cases where rounding is hard: close
// exponents, cancellation, sparse significands (ties), and exponents at both ends.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : rng_(seed) {}

  // Draws a sign, exponent and fraction for both operands, then lets one of eight equally likely
  // strategies bend them. op matters only to strategy 5. Adding, dropping or reordering a draw
  // changes the pairs that a given seed yields.
  std::pair<Real6, Real6> next(char op) {
    const int strategy = static_cast<int>(uniform(0, 7));
    int ea = exponent(), eb = exponent();
    std::uint64_t fa = fraction(), fb = fraction();
    bool sa = coin(), sb = coin();
    switch (strategy) {
      case 0:
        break;
      case 1:  // close exponents
        eb = clampExponent(ea + static_cast<int>(uniform(0, 90)) - 45);
        break;
      case 2:  // cancellation: nearly equal magnitudes
        eb = clampExponent(ea + static_cast<int>(uniform(0, 2)) - 1);
        fb = (fa ^ (uniform(0, 1) ? bits(static_cast<int>(uniform(1, 39))) : 0)) & kFractionMask;
        // One exponent step apart, equal fractions would not cancel. With fa = 0 and eb = ea - 1
        // this makes b's fraction all ones, one of b's own units below a.
        if (eb != ea && uniform(0, 1)) fb = kFractionMask - (fa >> 1);
        break;
      case 3:  // sparse significands
        fa = sparse();
        fb = sparse();
        eb = clampExponent(ea + static_cast<int>(uniform(0, 90)) - 45);
        break;
      case 4:  // both at the ends of the range
        ea = edgeExponent();
        eb = edgeExponent();
        break;
      case 5: {  // results near the smallest and largest exponents
        const int target = uniform(0, 1) ? static_cast<int>(uniform(0, 6)) - 3
                                         : 252 + static_cast<int>(uniform(0, 6));
        // 129 is the exponent byte of 1.0, so a product has byte ea + eb - 129, or one more on a
        // carry. For ea = 100 and target 2, eb is 31. Clamping can miss the target.
        if (op == '*') eb = clampExponent(target + 129 - ea);
        if (op == '/') eb = clampExponent(ea + 129 - target);
        if (op == '+' || op == '-') {
          // Sums overflow near 255. Near 1, b differs from a in at most its low 20 bits, so with
          // equal exponents a difference can fall below 2^-128.
          ea = target < 128 ? static_cast<int>(uniform(1, 4)) : static_cast<int>(uniform(250, 255));
          eb = clampExponent(ea + static_cast<int>(uniform(0, 2)) - 1);
          if (target < 128) fb = fa ^ bits(static_cast<int>(uniform(1, 20)));
        }
        break;
      }
      case 6:  // all-ones and near-power-of-two significands (carries into the exponent)
        fa = uniform(0, 1) ? kFractionMask - bits(static_cast<int>(uniform(0, 5)))
                           : bits(static_cast<int>(uniform(0, 5)));
        fb = uniform(0, 1) ? kFractionMask - bits(static_cast<int>(uniform(0, 5)))
                           : bits(static_cast<int>(uniform(0, 5)));
        if (coin()) {  // one of them just below the other's last bit
          // a's last bit weighs 2^39 less than its leading one, so an exponent gap of 40 puts b's
          // leading bit at half a unit of a.
          eb = clampExponent(ea - 38 - static_cast<int>(uniform(0, 5)));
          fb = fraction();
        }
        break;
      default:  // a zero operand now and then
        if (uniform(0, 1)) {
          // Exponent byte 0 decodes as zero whatever sign and fraction make() adds; eb = 0 is what
          // exercises division by zero.
          ea = 0;
        } else {
          eb = 0;
        }
        break;
    }
    return {make(sa, ea, fa), make(sb, eb, fb)};
  }

  double nextDouble() {
    // Doubles spread over and beyond the Real6 range, some on or next to a 40-bit tie.
    const int e = static_cast<int>(uniform(0, 290)) - 145;
    // A 53-bit significand with its leading 1 set. Real6 keeps 40 of these bits, so rounding
    // removes the low 13 (0x1fff), and 0x1000 is exactly half.
    std::uint64_t m = (std::uint64_t{1} << 52) | (rng_() & ((std::uint64_t{1} << 52) - 1));
    switch (uniform(0, 3)) {
      case 0:
        m = (m & ~std::uint64_t{0x1fff}) | 0x1000;  // exactly halfway
        break;
      case 1:
        m = (m & ~std::uint64_t{0x1fff}) | (uniform(0, 1) ? 0x0fff : 0x1001);  // beside it
        break;
      default:
        break;
    }
    const double d = std::ldexp(static_cast<double>(m), e - 52);
    return coin() ? -d : d;
  }

 private:
  static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;

  std::uint64_t uniform(std::uint64_t lo, std::uint64_t hi) {
    return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng_);
  }
  bool coin() { return (rng_() & 1) != 0; }
  // For n = 0 the mask would be 0 as well; the early exit only saves a draw. n must stay below 64.
  std::uint64_t bits(int n) { return n == 0 ? 0 : rng_() & ((std::uint64_t{1} << n) - 1); }
  int exponent() { return static_cast<int>(uniform(1, 255)); }
  // Yields 1 to 8, 248 to 255 or 121 to 128, a third each: a draw of 20 gives 121 + 4 = 125.
  int edgeExponent() {
    const int e = static_cast<int>(uniform(0, 23));
    return e < 8 ? 1 + e : (e < 16 ? 248 + (e - 8) : 121 + (e - 16));
  }
  static int clampExponent(int e) { return e < 1 ? 1 : (e > 255 ? 255 : e); }
  std::uint64_t fraction() { return rng_() & kFractionMask; }
  // Sets bits only among the top 12 and perhaps one lone bit anywhere, so exact results need few
  // bits and can end right on a tie.
  std::uint64_t sparse() {
    const int top = static_cast<int>(uniform(0, 12));
    std::uint64_t f = bits(top) << (39 - top);
    if (uniform(0, 1)) f |= std::uint64_t{1} << uniform(0, 38);
    return f & kFractionMask;
  }
  // Stores f low byte first. f must fit 39 bits, since bit 7 of the last byte belongs to the sign.
  static Real6 make(bool negative, int e, std::uint64_t f) {
    std::array<std::uint8_t, 6> b{};
    b[0] = static_cast<std::uint8_t>(e);
    for (int i = 1; i <= 5; ++i) {
      b[i] = static_cast<std::uint8_t>(f & 0xff);
      f >>= 8;
    }
    if (negative) b[5] |= 0x80;
    return Real6::decode(b.data());
  }

  std::mt19937_64 rng_;
};

constexpr int kPairsPerOperation = 1 << 20;

void checkOperation(char op) {
  // Each operation gets its own stream, while the message below reports testSeed() itself, the
  // value to put back into BLAX_REAL6_SEED.
  const std::uint64_t seed = testSeed() ^ static_cast<std::uint64_t>(op);
  OperandSource source(seed);
  Oracle oracle;
  std::vector<std::string> failures;
  int mismatches = 0;
  std::array<int, 3> kinds{};
  int ties = 0, underflows = 0;
  for (int i = 0; i < kPairsPerOperation; ++i) {
    const auto [a, b] = source.next(op);
    const Outcome expected = oracle.compute(op, a.toDouble(), b.toDouble());
    const Outcome got = ours(op, a, b);
    ++kinds[expected.kind];
    ties += oracle.lastWasTie();
    // Counts a zero result from two nonzero operands, but not exact cancellation: for '+', a = 3
    // and b = -3 are left out.
    underflows += expected == Outcome{} && !a.isZero() && !b.isZero() &&
                  (op == '*' || op == '/' || a.toDouble() != (op == '+' ? -1 : 1) * b.toDouble());
    if (!(got == expected)) {
      ++mismatches;
      if (failures.size() < 10) {
        std::ostringstream s;
        s << std::hexfloat << "#" << i << ": " << a.toDouble() << " " << op << " " << b.toDouble()
          << " expected " << describe(expected) << " got " << describe(got);
        failures.push_back(s.str());
      }
    }
  }
  std::string report;
  for (const auto& f : failures) report += f + "\n";
  EXPECT_EQ(mismatches, 0) << "seed " << std::hex << testSeed() << " (BLAX_REAL6_SEED), op " << op
                           << "\n"
                           << report;
  // The operands must keep reaching the hard cases, or those go untested.
  EXPECT_GT(kinds[Outcome::kOverflow], kPairsPerOperation / 1000) << op;
  // A quotient of two 40-bit significands is never exactly halfway between 40-bit values.
  if (op != '/') {
    EXPECT_GT(ties, kPairsPerOperation / 1000) << op;
  }
  EXPECT_GT(underflows, kPairsPerOperation / 1000) << op;
}

TEST(Real6AgainstMpfr, Addition) { checkOperation('+'); }
TEST(Real6AgainstMpfr, Subtraction) { checkOperation('-'); }
TEST(Real6AgainstMpfr, Multiplication) { checkOperation('*'); }
TEST(Real6AgainstMpfr, Division) { checkOperation('/'); }

TEST(Real6AgainstMpfr, FromDouble) {
  OperandSource source(testSeed());
  Oracle oracle;
  int mismatches = 0;
  std::string first;
  for (int i = 0; i < kPairsPerOperation; ++i) {
    const double d = source.nextDouble();
    const Outcome expected = oracle.fromDouble(d);
    Outcome got;
    try {
      got = {Outcome::kValue, Real6::fromDouble(d).toDouble()};
    } catch (const FatalError&) {
      // Any FatalError counts as overflow: nextDouble() gives finite values only, and the code is
      // not compared.
      got = {Outcome::kOverflow, 0};
    }
    if (!(got == expected) && mismatches++ == 0) {
      std::ostringstream s;
      s << std::hexfloat << d << " expected " << describe(expected) << " got " << describe(got);
      first = s.str();
    }
  }
  EXPECT_EQ(mismatches, 0) << "seed " << std::hex << testSeed() << ": " << first;
}

}  // namespace
}  // namespace blax
