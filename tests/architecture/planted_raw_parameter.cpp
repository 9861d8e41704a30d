// A parameterised test whose parameter GoogleTest can print only as its bytes, for the
// test-name check to reject. It is never run as a test itself.

#include <gtest/gtest.h>

namespace {

struct Unprintable {
  char letter;
  int count;
};

class Planted : public ::testing::TestWithParam<Unprintable> {};

TEST_P(Planted, TakesItsParameter) { EXPECT_EQ(GetParam().letter, 'A'); }

INSTANTIATE_TEST_SUITE_P(Bytes, Planted, ::testing::Values(Unprintable{'A', 1}));

}  // namespace
