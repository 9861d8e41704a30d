#pragma once
// The body of every record decoder fuzzer: any bytes decode, and encoding the record gives
// the same bytes back (with a zero Real6 in its one form). A short input is padded with
// zeros so that every length reaches the decoder.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/records/canonical_bytes.h"

namespace blax::test_support {

template <class Record>
int fuzzRoundTrip(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, Record::kSize> bytes{};
  std::copy_n(data, std::min(size, Record::kSize), bytes.begin());
  auto expected = bytes;
  canonicalizeZeros<Record>(expected);
  const Record decoded = Record::decode(bytes);
  if (decoded.encode() != expected) std::abort();
  if (!(Record::decode(expected) == decoded)) std::abort();
  return 0;
}

}  // namespace blax::test_support
