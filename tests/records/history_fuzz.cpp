/*
 * Hands each fuzz input to the shared round-trip check for HistoryRecord.
 */
#include "records/records.h"
#include "tests/records/round_trip_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return blax::test_support::fuzzRoundTrip<blax::HistoryRecord>(data, size);
}
