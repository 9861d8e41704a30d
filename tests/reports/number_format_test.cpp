#include "reports/number_format.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace blax
