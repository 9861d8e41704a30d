// The four number readers of the entry fields.

#include "console/number_readers.h"

#include <gtest/gtest.h>

namespace blax {
namespace {

// The value counts only where accepted is true; the 0 in a refused row is never compared.
struct ReaderCase {
  const char* text;
  bool accepted;
  double value;
};

// Takes the reader as a pointer, so both Real6 readers share it. The ASSERT leaves only this
// helper: a wrong verdict on one text skips its value check, and the caller's loop goes on.
void checkReal(std::optional<Real6> (*reader)(std::string_view), const ReaderCase& c) {
  SCOPED_TRACE(c.text);
  const std::optional<Real6> value = reader(c.text);
  ASSERT_EQ(value.has_value(), c.accepted);
  if (c.accepted) {
    // The expected number goes through Real6 too: 99.9 has no exact binary form, so the plain
    // double could differ in its last bits from a correct result.
    EXPECT_EQ(value->toDouble(), Real6::fromDouble(c.value).toDouble());
  }
}

void checkInteger(std::optional<std::int16_t> (*reader)(std::string_view), const ReaderCase& c) {
  SCOPED_TRACE(c.text);
  const std::optional<std::int16_t> value = reader(c.text);
  ASSERT_EQ(value.has_value(), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(*value, static_cast<int>(c.value));
  }
}

TEST(NumberReaders, Percent) {
  // At most one decimal, with digits on both sides of the point: 12.5 passes, 12.25 and .5 do not.
  // Leading zeros do no harm, so 007 is 7.
  const ReaderCase cases[] = {
      {"5.5", true, 5.5}, {"12.5", true, 12.5}, {"99.9", true, 99.9}, {"0.0", true, 0},
      {"5", true, 5},     {"0", true, 0},       {"99", true, 99},     {"100", false, 0},
      {"1.25", false, 0}, {"12.25", false, 0},  {".5", false, 0},     {"5.", false, 0},
      {"-1", false, 0},   {"-1.5", false, 0},   {"", false, 0},       {"abc", false, 0},
      {"1e1", false, 0},  {"5 ", false, 0},     {" 5", false, 0},     {"99.95", false, 0},
      {"9.9e", false, 0}, {"+5", true, 5},      {"007", true, 7},
  };
  for (const auto& c : cases) checkReal(&readPercent, c);
}

TEST(NumberReaders, NonNegativeReal) {
  // Too large is refused but too small is not: 1e999 fails, 1e-999 becomes 0. Likewise -0 passes
  // as 0 while -0.5 fails.
  const ReaderCase cases[] = {
      {"0", true, 0},        {"12.25", true, 12.25}, {"1500000", true, 1500000},
      {"2.5e3", true, 2500}, {"1E-2", true, 0.01},   {"-0", true, 0},
      {"-0.5", false, 0},    {".5", false, 0},       {"5.", false, 0},
      {"1e", false, 0},      {"1.2.3", false, 0},    {"", false, 0},
      {"1,5", false, 0},     {"inf", false, 0},      {"nan", false, 0},
      {"1e40", false, 0},    {"1e999", false, 0},    {"1e-999", true, 0},
      {"0x10", false, 0},    {"12a", false, 0},
  };
  for (const auto& c : cases) checkReal(&readNonNegativeReal, c);
  // Just below 2^127, but the first rounds up to it in the number format.
  const ReaderCase nearTheTop[] = {
      {"1.70141183460469e38", false, 0},
      {"1.7014118346e38", true, 1.7014118346e38},
  };
  for (const auto& c : nearTheTop) checkReal(&readNonNegativeReal, c);
}

TEST(NumberReaders, Integers) {
  const ReaderCase nonNegative[] = {
      {"0", true, 0},   {"250", true, 250}, {"32767", true, 32767}, {"32768", false, 0},
      {"-1", false, 0}, {"1.0", false, 0},  {"", false, 0},         {"+3", true, 3},
      {"-", false, 0},  {"1 2", false, 0},
  };
  for (const auto& c : nonNegative) checkInteger(&readNonNegativeInteger, c);
  // 99999999999 does not fit in 32 bits either, so a reader that wrapped around instead of
  // refusing would show here.
  const ReaderCase any[] = {
      {"-1", true, -1},  {"-32768", true, -32768}, {"-32769", false, 0},      {"12", true, 12},
      {"--1", false, 0}, {"1e2", false, 0},        {"99999999999", false, 0},
  };
  for (const auto& c : any) checkInteger(&readInteger, c);
}

}  // namespace
}  // namespace blax
