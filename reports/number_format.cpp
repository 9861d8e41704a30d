#include "reports/number_format.h"

#include <cmath>
#include <cstdio>

#include "records/real6.h"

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

}  // namespace blax
