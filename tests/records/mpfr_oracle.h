#pragma once
// GNU MPFR as an independent oracle for Real6: the exact result (or, for a quotient, the
// result truncated to far more bits than needed) rounded to 40 bits with ties away from zero,
// zero below 2^-128, overflow from 2^127 up.

#include <mpfr.h>

#include <sstream>
#include <string>

#include "records/fatal_error.h"
#include "records/real6.h"

namespace blax::test_support {

struct Outcome {
  enum Kind { kValue, kOverflow, kDivisionByZero } kind = kValue;
  double value = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

inline std::string describe(const Outcome& o) {
  if (o.kind == Outcome::kOverflow) return "overflow";
  if (o.kind == Outcome::kDivisionByZero) return "division by zero";
  std::ostringstream s;
  s << std::hexfloat << o.value;
  return s.str();
}

class Oracle {
 public:
  Oracle() {
    mpfr_init2(a_, 40);
    mpfr_init2(b_, 40);
    mpfr_init2(d_, 53);
    mpfr_init2(wide_, 400);  // holds every sum exactly: 40 bits + a 255-bit exponent gap
    mpfr_init2(rounded_, 40);
  }
  ~Oracle() { mpfr_clears(a_, b_, d_, wide_, rounded_, static_cast<mpfr_ptr>(nullptr)); }
  Oracle(const Oracle&) = delete;
  Oracle& operator=(const Oracle&) = delete;

  Outcome compute(char op, double a, double b) {
    mpfr_set_d(a_, a, MPFR_RNDN);
    mpfr_set_d(b_, b, MPFR_RNDN);
    switch (op) {
      case '+':
        mpfr_add(wide_, a_, b_, MPFR_RNDZ);
        break;
      case '-':
        mpfr_sub(wide_, a_, b_, MPFR_RNDZ);
        break;
      case '*':
        mpfr_mul(wide_, a_, b_, MPFR_RNDZ);
        break;
      default:
        if (mpfr_zero_p(b_)) return {Outcome::kDivisionByZero, 0};
        mpfr_div(wide_, a_, b_, MPFR_RNDZ);
        break;
    }
    return roundWide();
  }

  // Whether the last result lay exactly halfway between two Real6 values.
  bool lastWasTie() const { return lastWasTie_; }

  Outcome fromDouble(double d) {
    mpfr_set_d(d_, d, MPFR_RNDN);
    mpfr_set(wide_, d_, MPFR_RNDN);
    return roundWide();
  }

 private:
  // wide_ is exact or truncated far below bit 41, so it is a tie for 40 bits exactly when it
  // needs 41 bits; a truncated quotient that lands on a tie lies above it, where rounding
  // away is right too.
  Outcome roundWide() {
    lastWasTie_ = false;
    if (mpfr_zero_p(wide_)) return {Outcome::kValue, 0};
    if (mpfr_get_exp(wide_) <= -128) return {Outcome::kValue, 0};  // |x| < 2^-128
    const bool tie = mpfr_min_prec(wide_) == 41;
    lastWasTie_ = tie;
    mpfr_set(rounded_, wide_, tie ? MPFR_RNDA : MPFR_RNDN);
    if (mpfr_get_exp(rounded_) >= 128) return {Outcome::kOverflow, 0};  // |x| >= 2^127
    return {Outcome::kValue, mpfr_get_d(rounded_, MPFR_RNDN)};
  }

  mpfr_t a_, b_, d_, wide_, rounded_;
  bool lastWasTie_ = false;
};

inline Outcome ours(char op, Real6 a, Real6 b) {
  try {
    switch (op) {
      case '+':
        return {Outcome::kValue, (a + b).toDouble()};
      case '-':
        return {Outcome::kValue, (a - b).toDouble()};
      case '*':
        return {Outcome::kValue, (a * b).toDouble()};
      default:
        return {Outcome::kValue, (a / b).toDouble()};
    }
  } catch (const FatalError& e) {
    if (e.code() == kFloatingOverflow) return {Outcome::kOverflow, 0};
    if (e.code() == kDivisionByZero) return {Outcome::kDivisionByZero, 0};
    throw;
  }
}

}  // namespace blax::test_support
