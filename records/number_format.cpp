#include "records/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "records/real6.h"
// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {

std::string padLeft(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Adds one unit in the last place of a string of decimal digits.
void incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string formatFixed(double v, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  if (!std::isfinite(v)) return padLeft(std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF"), width);

  // Every value a record can hold has an exact decimal expansion within 200 places, so the
  // digit after the last kept one tells the rounding without a second rounding step.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.200f", std::fabs(v));
  std::string text(buffer);
  const std::size_t point = text.find('.');
  std::string digits = text.substr(0, point) + text.substr(point + 1, decimals);
  const char next = text[point + 1 + decimals];
  if (next >= '5') incrementDigits(digits);

  bool zero = true;
  for (char c : digits) zero = zero && c == '0';

  std::string intPart = digits.substr(0, digits.size() - decimals);
  std::string out = (v < 0 && !zero) ? "-" : "";
  out += intPart;
  if (decimals > 0) {
    out += '.';
    out += digits.substr(digits.size() - decimals);
  }
  return padLeft(out, width);
}

std::string formatFixed(const Real6& v, int width, int decimals) {
  return formatFixed(v.toDouble(), width, decimals);
}

std::string formatInteger(std::int64_t n, int width) { return padLeft(std::to_string(n), width); }

namespace {

std::string withThousands(const std::string& whole) {
  const std::size_t start = whole[0] == '-' ? 1 : 0;
  std::string out = whole.substr(0, start);
  const std::size_t digits = whole.size() - start;
  for (std::size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) out += ',';
    out += whole[start + i];
  }
  return out;
}

// Digits before the decimal point of a number written by formatFixed (no padding).
std::size_t integerDigits(const std::string& text) {
  const std::size_t start = text[0] == '-' ? 1 : 0;
  return text.find('.') == std::string::npos ? text.size() - start : text.find('.') - start;
}

// The most precise of 2, 1 and 0 decimals that fits `width` with the suffix; empty if none.
std::string mostPrecise(double mantissa, const std::string& suffix, int width,
                        std::size_t maxIntegerDigits) {
  for (int decimals = 2; decimals >= 0; --decimals) {
    const std::string text = formatFixed(mantissa, 0, decimals);
    if (integerDigits(text) > maxIntegerDigits) return {};
    if (text.find_first_of("123456789") == std::string::npos) return {};  // the unit is too big
    if (static_cast<int>(text.size() + suffix.size()) <= width) return text + suffix;
  }
  return {};
}

}  // namespace

std::string formatWholeFitted(double v, int width, bool grouped) {
  if (!std::isfinite(v)) return padLeft(formatFixed(v, 0, 0), width).substr(0, width);
  std::string whole = formatFixed(v, 0, 0);
  if (grouped) whole = withThousands(whole);
  if (static_cast<int>(whole.size()) <= width) return padLeft(whole, width);

  static constexpr std::pair<double, char> kUnits[] = {
      {1e3, 'K'}, {1e6, 'M'}, {1e9, 'B'}, {1e12, 'T'}};
  for (const auto& [unit, letter] : kUnits) {
    // A mantissa that rounds to 1000 belongs to the next unit.
    const std::string text = mostPrecise(v / unit, std::string(1, letter), width, 3);
    if (!text.empty()) return padLeft(text, width);
  }
  int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  for (int attempt = 0; attempt < 2; ++attempt, ++exponent) {
    // append, not "E" + ...: g++ 12 -O3 reports a false -Wrestrict there (GCC bug 105329).
    const std::string suffix = std::string("E").append(std::to_string(exponent));
    const std::string text = mostPrecise(v / std::pow(10.0, exponent), suffix, width, 1);
    if (!text.empty()) return padLeft(text, width);
  }
  return std::string(static_cast<std::size_t>(std::max(width, 0)), '*');
}

std::string formatWholeFitted(const Real6& v, int width, bool grouped) {
  return formatWholeFitted(v.toDouble(), width, grouped);
}

}  // namespace blax
