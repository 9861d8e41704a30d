/*
 * Writes store records as CSV, a header line and then one line per record. Both functions walk
 * StoreDetailRecord::forEachField and spread an array field over one column per element, so
 * headings and values keep the same order as long as both treat arrays alike.
 */
#include "export/results_csv.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "records/field_names.h"

namespace blax {

namespace {

std::string number(double v) {
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::string cell(const Real6& v) { return number(v.toDouble()); }
// to_string gives the number; streaming a uint8_t directly would print it as a character.
std::string cell(std::uint8_t v) { return std::to_string(v); }
std::string cell(std::int16_t v) { return std::to_string(v); }
// A character as it may show: blank for none, '?' for a byte outside printable ASCII.
std::string cell(char v) { return std::string(1, v == '\0' ? ' ' : v < ' ' || v > '~' ? '?' : v); }

template <class T>
constexpr bool kIsArray = false;
// Lets the two writers pick out OneBased fields at compile time.
template <class T, std::size_t N>
constexpr bool kIsArray<OneBased<T, N>> = true;

}  // namespace

void writeResultsHeader(std::ostream& out) {
  out << "computation,period,store";
  const auto names = recordFieldBaseNames<StoreDetailRecord>();
  // forEachField needs an object to walk; the probe's values are not read, just the types of its
  // fields.
  StoreDetailRecord probe{};
  std::size_t i = 0;
  StoreDetailRecord::forEachField(probe, [&](auto& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    // The names are matched by position, so their list must follow the order of forEachField, one
    // name per field and not per element.
    const std::string_view name = names[i++];
    if constexpr (kIsArray<T>) {
      for (std::size_t d = 1; d <= T::size(); ++d) out << ',' << name << '[' << d << ']';
    } else {
      out << ',' << name;
    }
  });
  out << '\n';
}

void writeResultsLine(std::ostream& out, int computation, int period, int store,
                      const StoreDetailRecord& record) {
  out << computation << ',' << period << ',' << store;
  StoreDetailRecord::forEachField(record, [&](const auto& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    if constexpr (kIsArray<T>) {
      for (const auto& v : field) out << ',' << cell(v);
    } else {
      out << ',' << cell(field);
    }
  });
  out << '\n';
}

}  // namespace blax
