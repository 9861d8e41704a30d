// The shipped factor table's response curves: every piecewise response meets itself at its
// break points (no jump above 1 % of its value) and runs the way a retailer expects.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/calibration/shipped_factors.h"

namespace blax {
namespace {

const FactorTable& table() {
  static const FactorTable f = testing::shippedFactors();
  return f;
}
double F(int n) { return table()[n].toDouble(); }

// The curves as the period computation evaluates them, in terms of the table.
double demandFactor(double L) {
  if (L < F(11)) return F(12);
  if (L > F(13)) return F(17);
  return F(15) * L + F(14) + L * L * F(16);
}
double advertisingEffect(double a) {
  if (a < F(21)) return a * F(23) + F(22) + a * F(24) * a;
  if (a <= F(25)) return a * F(27) + F(26) + a * F(28) * a;
  return F(29);
}
double promotionsEffect(double p) {
  if (p < F(42)) return F(43);
  if (p > F(47)) return F(48);
  return p * F(45) + F(44) + p * p * F(46);
}
double mixEffect(double W) {
  if (W <= F(34)) return W * F(36) + F(35);
  if (W <= F(37)) return (W - F(34)) * F(39) + F(38);
  return (W - F(37)) * F(41) + F(40);
}
// Price effects by the gap G = market average markup index - the store's own.
double quadraticPrice(double G, int base, int c0, int c1, int c2) {
  if (G == 0) return F(base);
  const double g = std::abs(G);
  const double q = g * F(c1) + F(c0) + g * F(c2) * g;
  return G < 0 ? 1 - (q - 1) : q;
}
double priceEffect(int dept, double G) {
  switch (dept) {
    case 1:
      return G <= 0 ? -G * F(19) + F(18) : G * F(20) + F(18);
    case 2:
      return quadraticPrice(G, 53, 54, 55, 56);
    case 3:
      return quadraticPrice(G, 76, 77, 78, 79);
    default:
      return G <= 0 ? F(91) - (-G) * F(92) : G * F(92) + F(91);
  }
}
double saleItemsEffect(int dept, double n) {
  switch (dept) {
    case 1:
      return n * F(31) + F(30);
    case 2:
      if (n < F(57)) return F(58);
      if (n < F(59)) return F(60);
      if (n == F(59)) return F(61);
      return F(62);
    case 3:
      return n <= F(80) ? n * F(82) + F(81) : (n - F(80)) * F(84) + F(83);
    default:
      if (n < F(93)) return F(94);
      if (n == F(96)) return F(95);
      if (n < F(96)) return F(97);
      return F(98);
  }
}
double satisfactionDept2(double load) {
  if (load <= F(65)) return F(66);
  if (load <= F(67)) return F(69) * load + F(68) + F(70) * load * load;
  return F(71);
}
double satisfactionDepts134(double overload) {
  if (overload <= 0) return 1.0;
  if (overload > F(120)) return F(123);
  return F(121) - overload * F(122);
}

struct Curve {
  std::string name;
  std::function<double(double)> f;
  std::vector<double> breaks;
  double lo, hi;
  int direction;  // +1 never falls, -1 never rises as the argument grows
};

std::vector<Curve> continuousCurves() {
  std::vector<Curve> c = {
      {"demand factor by price level", demandFactor, {F(11), F(13)}, 0, 2000, -1},
      {"advertising", advertisingEffect, {F(21), F(25)}, 0, 999999, +1},
      {"promotions", promotionsEffect, {F(42), F(47)}, 0, 99.9, +1},
      {"sale-item mix", mixEffect, {F(34), F(37)}, 0, 36, +1},
      {"department 3 sale items",
       [](double n) { return saleItemsEffect(3, n); },
       {F(80)},
       0,
       9,
       +1},
      {"department 2 satisfaction by staff load", satisfactionDept2, {F(65), F(67)}, 0, 5000, -1},
      {"departments 1, 3, 4 satisfaction by overload",
       satisfactionDepts134,
       {0, F(120)},
       0,
       5000,
       -1},
  };
  // A dearer store has a negative gap: demand falls as its markup rises above the market's.
  for (int d = 1; d <= 4; ++d) {
    c.push_back({"department " + std::to_string(d) + " price effect by gap",
                 [d](double G) { return priceEffect(d, G); },
                 {0},
                 -500,
                 500,
                 +1});
  }
  return c;
}

TEST(Responses, ContinuousAtEveryBreakPoint) {
  for (const Curve& c : continuousCurves()) {
    for (double b : c.breaks) {
      const double eps = 1e-6 * std::max(1.0, std::abs(b));
      const double left = c.f(b - eps), at = c.f(b), right = c.f(b + eps);
      const double scale = std::max({std::abs(left), std::abs(at), std::abs(right), 1e-9});
      EXPECT_LE(std::abs(at - left), 0.01 * scale) << c.name << " at " << b;
      EXPECT_LE(std::abs(right - at), 0.01 * scale) << c.name << " at " << b;
    }
  }
}

TEST(Responses, RunTheWayARetailerExpects) {
  for (const Curve& c : continuousCurves()) {
    const int steps = 20000;
    double previous = c.f(c.lo);
    for (int i = 1; i <= steps; ++i) {
      const double x = c.lo + (c.hi - c.lo) * i / steps;
      const double v = c.f(x);
      if ((v - previous) * c.direction < -1e-12) {
        ADD_FAILURE() << c.name << " turns at " << x;
        break;
      }
      previous = v;
    }
  }
  // Saturation: the most advertising or promotions helps by a bounded amount, and the
  // demand of a market that charges far too much does not vanish.
  EXPECT_LT(advertisingEffect(999999), 1.25);
  EXPECT_EQ(advertisingEffect(999999), advertisingEffect(F(25) * 2));
  EXPECT_LT(promotionsEffect(99.9), 1.25);
  EXPECT_GT(demandFactor(1e9), 0.1);
  // A store whose markup is far above the market's sells nothing in any department.
  for (int d = 1; d <= 4; ++d) EXPECT_LE(priceEffect(d, -5000), 0.0) << "department " << d;
}

TEST(Responses, SaleItemStepsAreSmallAndNeverFall) {
  for (int d = 1; d <= 4; ++d) {
    for (int n = 0; n < 9; ++n) {
      const double here = saleItemsEffect(d, n), next = saleItemsEffect(d, n + 1);
      EXPECT_GE(next, here) << "department " << d << " at " << n;
      // Departments 2 and 4 go in steps; each is a step of at most 1 %.
      if (d == 2 || d == 4) {
        EXPECT_LE(next - here, 0.01 * here) << "department " << d;
      }
    }
  }
}

TEST(Responses, TheTypedMarginIsTheGrossMarginEarned) {
  // Sales = cost x (1 + 0.011 x markup index) must be cost x 100 / (100 - margin).
  for (int k = 2; k <= 5; ++k) {
    for (double m : {0.0, 10.0, 38.0, 62.5, 90.0, 99.9}) {
      const double index = F(1) / (F(k) - m) - F(6);
      EXPECT_NEAR(1 + 0.011 * index, 100 / (100 - m), 1e-9 * 100 / (100 - m))
          << "F" << k << " margin " << m;
    }
  }
}

}  // namespace
}  // namespace blax
