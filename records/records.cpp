/*
 * Turns each packed record into its block of kSize bytes and back. Both directions walk the
 * record's own forEachField list with a codec visitor, so the order of that list alone fixes where
 * a field lies, and a change to it changes the stored format in both directions at once.
 */
#include "records/records.h"

#include <cassert>

#include "records/record_codec.h"

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {

template <class Record>
Record decodeRecord(std::span<const std::uint8_t, Record::kSize> bytes) {
  Record r;
  record_codec::FieldDecoder decoder(bytes.data());
  Record::forEachField(r, decoder);
  // The static_assert after each record compares kSize with the computed layout; this compares it
  // with the bytes the visitor really stepped over.
  assert(decoder.consumed() == Record::kSize);
  return r;
}

template <class Record>
std::array<std::uint8_t, Record::kSize> encodeRecord(const Record& r) {
  std::array<std::uint8_t, Record::kSize> bytes{};
  record_codec::FieldEncoder encoder(bytes.data());
  Record::forEachField(r, encoder);
  assert(encoder.produced() == Record::kSize);
  return bytes;
}

}  // namespace

#define BLAX_RECORD_CODEC(Record)                                     \
  Record Record::decode(std::span<const std::uint8_t, kSize> bytes) { \
    return decodeRecord<Record>(bytes);                               \
  }                                                                   \
  std::array<std::uint8_t, Record::kSize> Record::encode() const { return encodeRecord(*this); }

BLAX_RECORD_CODEC(StoreDetailRecord)
BLAX_RECORD_CODEC(DecisionRecord)
BLAX_RECORD_CODEC(HistoryRecord)
BLAX_RECORD_CODEC(ActivitySummaryRecord)
BLAX_RECORD_CODEC(SystemLogRecord)
BLAX_RECORD_CODEC(FactorTable)

#undef BLAX_RECORD_CODEC

}  // namespace blax
