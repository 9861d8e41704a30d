// Real6 from any bytes: decoding round-trips, and each operation on two decoded values agrees
// with the MPFR oracle, failure or value.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "records/real6.h"
#include "tests/records/mpfr_oracle.h"

namespace {

blax::Real6 decodeChecked(const std::uint8_t* six) {
  const blax::Real6 v = blax::Real6::decode(six);
  std::array<std::uint8_t, 6> expected{};
  if (six[0] != 0) std::copy_n(six, 6, expected.begin());
  if (v.bytes() != expected) std::abort();
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 12> bytes{};
  std::copy_n(data, std::min<std::size_t>(size, 12), bytes.begin());
  const blax::Real6 a = decodeChecked(bytes.data());
  const blax::Real6 b = decodeChecked(bytes.data() + 6);
  static blax::test_support::Oracle oracle;
  for (char op : {'+', '-', '*', '/'}) {
    if (!(blax::test_support::ours(op, a, b) == oracle.compute(op, a.toDouble(), b.toDouble()))) {
      std::abort();
    }
  }
  return 0;
}
