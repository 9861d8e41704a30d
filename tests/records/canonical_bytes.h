#pragma once
// What a record's bytes look like after decode and encode: every byte is kept, except that a
// Real6 whose exponent byte is 0 (zero, whatever its other bytes hold) is written back as six
// zero bytes. Fuzzers and round-trip tests compare against this.

#include <cstddef>
#include <cstdint>
#include <span>

#include "records/field_layout.h"
#include "records/one_based.h"
#include "records/real6.h"

namespace blax::test_support {

class ZeroCanonicalizer {
 public:
  explicit ZeroCanonicalizer(std::uint8_t* bytes) : bytes_(bytes) {}

  template <class F>
  void operator()(const F&) {
    at_ += kFieldWidth<F>;
  }
  void operator()(const Real6&) {
    if (bytes_[at_] == 0) {
      for (int i = 0; i < 6; ++i) bytes_[at_ + i] = 0;
    }
    at_ += 6;
  }
  template <class T, std::size_t N>
  void operator()(const OneBased<T, N>& items) {
    for (const T& item : items) (*this)(item);
  }

 private:
  std::uint8_t* bytes_;
  std::size_t at_ = 0;
};

template <class Record>
void canonicalizeZeros(std::span<std::uint8_t, Record::kSize> bytes) {
  const Record layout{};
  Record::forEachField(layout, ZeroCanonicalizer(bytes.data()));
}

}  // namespace blax::test_support
