// Any text through the four number readers: no crash, and what they accept is in range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/kit.h"
#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace blax;
  static HeadlessPc h;
  SessionState session;
  Kit kit(h.pc(), session);
  const std::string text(reinterpret_cast<const char*>(data), size > 78 ? 78 : size);

  kit.editText = text;
  kit.parsedReal = Real6(-5);
  kit.readPercent();
  const double percent = kit.parsedReal.toDouble();
  static const double kMaxPercent = Real6::fromDouble(99.9).toDouble();
  if (kit.fieldAccepted ? (percent < 0 || percent > kMaxPercent) : percent != -5) std::abort();

  kit.fieldAccepted = false;
  kit.parsedReal = Real6(-5);
  kit.readNonNegativeReal();
  const double real = kit.parsedReal.toDouble();
  if (kit.fieldAccepted ? real < 0 : real != -5) std::abort();

  kit.fieldAccepted = false;
  kit.parsedInteger = -5;
  kit.readNonNegativeInteger();
  if (kit.fieldAccepted ? kit.parsedInteger < 0 : kit.parsedInteger != -5) std::abort();
  const bool wholeAccepted = kit.fieldAccepted;

  kit.fieldAccepted = false;
  kit.parsedInteger = -5;
  kit.readInteger();
  // A whole number the non-negative reader took is taken by the signed one too.
  if (wholeAccepted && !kit.fieldAccepted) std::abort();
  if (!kit.fieldAccepted && kit.parsedInteger != -5) std::abort();
  return 0;
}
