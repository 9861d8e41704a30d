#pragma once
// Byte widths of the field types of the packed records, so that a record's field list can be
// checked against its size at compile time.

#include <cstddef>
#include <cstdint>

#include "records/one_based.h"
#include "records/pstring.h"
#include "records/real6.h"

namespace blax {

namespace record_layout {

template <class T>
struct FieldWidth;
template <>
struct FieldWidth<std::uint8_t> {
  static constexpr std::size_t value = 1;
};
template <>
struct FieldWidth<char> {
  static constexpr std::size_t value = 1;
};
template <>
struct FieldWidth<std::int16_t> {
  static constexpr std::size_t value = 2;
};
template <>
struct FieldWidth<Real6> {
  static constexpr std::size_t value = 6;
};
template <std::size_t N>
struct FieldWidth<PString<N>> {
  static constexpr std::size_t value = PString<N>::kSize;
};
template <class T, std::size_t N>
struct FieldWidth<OneBased<T, N>> {
  static constexpr std::size_t value = N * FieldWidth<T>::value;
};

}  // namespace record_layout

template <class T>
inline constexpr std::size_t kFieldWidth = record_layout::FieldWidth<T>::value;

// The sum of the widths of a record's fields.
template <class Record>
constexpr std::size_t recordLayoutSize() {
  Record r{};
  std::size_t total = 0;
  Record::forEachField(r, [&total]<class F>(F&) { total += kFieldWidth<F>; });
  return total;
}

}  // namespace blax
