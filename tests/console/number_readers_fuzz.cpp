// Any text through the four number readers: no crash, and what they accept is in range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/number_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace blax;
  const std::string text(reinterpret_cast<const char*>(data), size > 78 ? 78 : size);

  static const double kMaxPercent = Real6::fromDouble(99.9).toDouble();
  if (const auto percent = readPercent(text)) {
    if (percent->toDouble() < 0 || percent->toDouble() > kMaxPercent) std::abort();
  }
  if (const auto real = readNonNegativeReal(text)) {
    if (real->toDouble() < 0) std::abort();
  }
  const auto whole = readNonNegativeInteger(text);
  if (whole && *whole < 0) std::abort();
  // A whole number the non-negative reader took is taken by the signed one too, as it is.
  const auto any = readInteger(text);
  if (whole && (!any || *any != *whole)) std::abort();
  return 0;
}
