#include "records/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "records/real6.h"

namespace blax {
namespace {

struct FixedCase {
  double value;
  int width, decimals;
  const char* expected;
};

TEST(FormatFixed, RoundsAlignsAndWidens) {
  const FixedCase cases[] = {
      {-1234.4, 6, 0, " -1234"},     // minus sign, one leading blank
      {-100000.0, 6, 0, "-100000"},  // needs seven characters: written in full
      {12.345, 4, 1, "12.3"},
      {99.96, 4, 1, "100.0"},  // rounds up into a fifth character
      {0.4567 * 100, 5, 1, " 45.7"},
      {0.04, 5, 3, "0.040"},  // a 0 before the point, always d digits after it
      {0.5, 4, 1, " 0.5"},
      {7.0, 6, 0, "     7"},     // no point without decimals
      {1234.5, 6, 0, "  1235"},  // exact half: away from zero
      {-1234.5, 6, 0, " -1235"},
      {1234.6, 6, 0, "  1235"},  // above one half: up, not cut off
      {-1234.6, 6, 0, " -1235"},
      {-0.6, 6, 0, "    -1"},
      {-12.36, 5, 1, "-12.4"},
      {0.125, 4, 2, "0.13"},
      {2.5, 1, 0, "3"},
      {-0.4, 6, 0, "     0"},  // rounds to zero: no sign
      {-0.04, 4, 1, " 0.0"},
      {10000000.0, 6, 0, "10000000"},
      {0.0, 7, 2, "   0.00"},
      {123.456, 0, 2, "123.46"},
      {1e30, 6, 0, "1000000000000000019884624838656"},  // the exact binary value, in full
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(formatFixed(c.value, c.width, c.decimals), c.expected)
        << c.value << " as " << c.width << "." << c.decimals;
  }
}

TEST(FormatFixed, Real6ValuesRoundToNearest) {
  // 0.1 held in 40 bits lies a little above or below 0.1; either way it is 0.100 to three
  // places, and the value just under a half must not round up.
  EXPECT_EQ(formatFixed(Real6::fromDouble(0.1), 5, 3), "0.100");
  EXPECT_EQ(formatFixed(Real6::fromDouble(2.4999999), 6, 0), "     2");
  EXPECT_EQ(formatFixed(Real6::fromDouble(-1234.4), 6, 0), " -1234");
  EXPECT_EQ(formatFixed(Real6(100) * Real6::fromDouble(0.4567), 5, 1), " 45.7");
}

TEST(FormatInteger, RightAlignsAndWidens) {
  EXPECT_EQ(formatInteger(5, 2), " 5");
  EXPECT_EQ(formatInteger(-7, 3), " -7");
  EXPECT_EQ(formatInteger(12345, 2), "12345");
  EXPECT_EQ(formatInteger(3, 0), "3");  // width 0: no filling
  EXPECT_EQ(formatInteger(0, 1), "0");
}

TEST(FormatWholeFitted, WhatFitsIsWrittenInFullTheRestWithAUnit) {
  struct Case {
    double value;
    int width;
    bool grouped;
    const char* expected;
  };
  const Case cases[] = {
      {999999.4, 7, true, "999,999"},  {-99999, 7, true, "-99,999"},
      {1000, 7, true, "  1,000"},      {-4000, 7, true, " -4,000"},
      {999, 7, true, "    999"},       {0.01, 7, true, "      0"},
      {1234567, 7, true, "  1.23M"},   {-100000, 7, true, "-100.0K"},
      {-123456, 7, true, "-123.5K"},   {999999.6, 7, true, "  1.00M"},
      {-999999.6, 7, true, " -1.00M"}, {12345678901.0, 7, true, " 12.35B"},
      {-5e15, 7, true, "-5.0E15"},     {1.7e38, 7, true, "1.70E38"},
      {-1.7e38, 7, true, "-1.7E38"},   {999999, 6, false, "999999"},
      {-99999, 6, false, "-99999"},    {1000000, 6, false, " 1.00M"},
      {-100000, 6, false, " -100K"},   {-1e38, 6, false, " -1E38"},
      {9.999e37, 6, false, "1.0E38"},  {123456, 4, false, "123K"},
      {999600, 4, false, "1.0M"},      {-123456, 3, false, "***"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatWholeFitted(c.value, c.width, c.grouped), c.expected)
        << c.value << " in " << c.width;
}

// Every value a record can hold, from the smallest to the largest binade, both signs: always
// exactly the width, and read back within the precision shown.
TEST(FormatWholeFitted, EveryRecordValueFitsAndReadsBackClose) {
  for (int width : {6, 7}) {
    for (int binade = -10; binade <= 126; ++binade) {
      for (double fraction : {1.0, 1.3, 1.5, 1.999}) {
        for (double sign : {1.0, -1.0}) {
          const double v = sign * std::ldexp(fraction, binade);
          const Real6 r = Real6::fromDouble(v);
          const std::string text = formatWholeFitted(r, width, width == 7);
          ASSERT_EQ(static_cast<int>(text.size()), width) << v << ": '" << text << "'";
          // The figure shown, its unit, and so the precision it promises.
          std::string digits;
          for (char ch : text)
            if (ch != ',' && ch != ' ') digits += ch;
          double scale = 1;
          if (const auto e = digits.find('E'); e != std::string::npos) {
            scale = std::pow(10.0, std::stoi(digits.substr(e + 1)));
            digits.resize(e);
          } else if (const char unit = digits.back(); unit < '0' || unit > '9') {
            scale = unit == 'K' ? 1e3 : unit == 'M' ? 1e6 : unit == 'B' ? 1e9 : 1e12;
            digits.pop_back();
          }
          const auto point = digits.find('.');
          const int decimals =
              point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
          const double back = std::stod(digits) * scale;
          const double exact = std::round(r.toDouble());
          const double promised = 0.5 * std::pow(10.0, -decimals) * scale;
          ASSERT_LE(std::fabs(back - exact), promised * (1 + 1e-9) + 0.5)
              << v << ": '" << text << "'";
        }
      }
    }
  }
}

}  // namespace
}  // namespace blax
