/*
 * Converts records to and from packed bytes through two function objects that are called once per
 * field. The field's type selects the overload, which moves the cursor by that field's width, so
 * decoding has to visit fields in the order encoding did.
 */
#pragma once
// Field readers and writers for the packed little-endian records: one cursor over the bytes
// of a record, advanced field by field in file order.

#include <cstddef>
#include <cstdint>

#include "records/one_based.h"
#include "records/pstring.h"
#include "records/real6.h"

namespace blax::record_codec {

// Borrows the buffer and checks no bounds; it must cover every field visited.
class FieldDecoder {
 public:
  explicit FieldDecoder(const std::uint8_t* in) : in_(in) {}

  void operator()(std::uint8_t& f) { f = in_[at_++]; }
  void operator()(char& f) { f = static_cast<char>(in_[at_++]); }
  void operator()(std::int16_t& f) {
    // Bytes 0xFE 0xFF combine to 0xFFFE, which becomes -2.
    f = static_cast<std::int16_t>(static_cast<std::uint16_t>(in_[at_] | (in_[at_ + 1] << 8)));
    at_ += 2;
  }
  void operator()(Real6& f) {
    f = Real6::decode(in_ + at_);
    at_ += 6;
  }
  template <std::size_t N>
  void operator()(PString<N>& f) {
    f = PString<N>::decode(in_ + at_);
    at_ += PString<N>::kSize;
  }
  template <class T, std::size_t N>
  void operator()(OneBased<T, N>& f) {
    // Elements go back through this same object, so the cursor carries on from one to the next.
    for (T& item : f) (*this)(item);
  }

  std::size_t consumed() const { return at_; }

 private:
  const std::uint8_t* in_;
  std::size_t at_ = 0;
};

class FieldEncoder {
 public:
  explicit FieldEncoder(std::uint8_t* out) : out_(out) {}

  void operator()(std::uint8_t f) { out_[at_++] = f; }
  void operator()(char f) { out_[at_++] = static_cast<std::uint8_t>(f); }
  void operator()(std::int16_t f) {
    // Unsigned, so that the shift yields the plain high byte for negative values too.
    const auto u = static_cast<std::uint16_t>(f);
    out_[at_++] = static_cast<std::uint8_t>(u & 0xff);
    out_[at_++] = static_cast<std::uint8_t>(u >> 8);
  }
  void operator()(Real6 f) {
    f.encode(out_ + at_);
    at_ += 6;
  }
  template <std::size_t N>
  void operator()(const PString<N>& f) {
    f.encode(out_ + at_);
    at_ += PString<N>::kSize;
  }
  template <class T, std::size_t N>
  void operator()(const OneBased<T, N>& f) {
    for (const T& item : f) (*this)(item);
  }

  std::size_t produced() const { return at_; }

 private:
  std::uint8_t* out_;
  std::size_t at_ = 0;
};

}  // namespace blax::record_codec
