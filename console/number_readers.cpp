#include "console/number_readers.h"

#include <charconv>
#include <cmath>

#include "records/decision_fields.h"

namespace blax {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips one or more digits from `i`; false when there are none.
bool digits(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  return i > start;
}

// A whole number with an optional sign that fits 16 bits.
std::optional<std::int16_t> readWhole(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (!digits(s, i) || i != s.size()) return std::nullopt;
  if (s[0] == '+') s.remove_prefix(1);
  int value = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || p != s.data() + s.size() || value < -32768 || value > 32767)
    return std::nullopt;
  return static_cast<std::int16_t>(value);
}

// Ordinary decimal notation: optional sign, digits, optionally a point followed by digits,
// optionally an exponent. The value must fit the number format.
std::optional<double> readReal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (!digits(s, i)) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits(s, i)) return std::nullopt;
  }
  bool negativeExponent = false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    negativeExponent = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits(s, i)) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  if (s[0] == '+') s.remove_prefix(1);
  double value = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Beyond a double: too small is 0 (as in the number format), too large is refused. A
  // field of at most 78 characters reaches either only through its exponent.
  if (ec == std::errc::result_out_of_range) {
    if (!negativeExponent) return std::nullopt;
    value = 0;
  } else if (ec != std::errc() || p != s.data() + s.size()) {
    return std::nullopt;
  }
  // From 2^127 - 2^86 on, rounding to the 40-bit mantissa (halves away from zero) reaches
  // 2^127, which the number format cannot hold.
  if (!std::isfinite(value) || std::fabs(value) >= 0x1p127 - 0x1p86) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Real6> readPercent(std::string_view s) {
  std::optional<double> value;
  if ((s.size() == 3 && s[1] == '.') || (s.size() == 4 && s[2] == '.')) {
    value = readReal(s);
  } else if (auto whole = readWhole(s)) {
    value = *whole;
  }
  constexpr DecisionRange range = decisionRange(DecisionKind::kPercent);
  if (!value || *value < range.low || *value > range.high) return std::nullopt;
  return Real6::fromDouble(*value);
}

std::optional<Real6> readNonNegativeReal(std::string_view text) {
  const auto value = readReal(text);
  if (!value || *value < 0) return std::nullopt;
  return Real6::fromDouble(*value);
}

std::optional<std::int16_t> readNonNegativeInteger(std::string_view text) {
  const auto value = readWhole(text);
  if (!value || *value < 0) return std::nullopt;
  return value;
}

std::optional<std::int16_t> readInteger(std::string_view text) { return readWhole(text); }

}  // namespace blax
