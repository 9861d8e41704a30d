// blaxsim's decisions file reader on arbitrary bytes: it either refuses the file with a
// message or gives changes that fit the decision form's ranges.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "export/decisions_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  const auto changes = blax::readDecisionChanges(in, 4, 26, error);
  if (!changes) {
    if (error.empty()) std::abort();
    return 0;
  }
  blax::DecisionRecord r{};
  for (const auto& change : *changes) {
    if (change.period < 1 || change.period > 26 || change.store < 1 || change.store > 4) {
      std::abort();
    }
    blax::applyDecisionChange(change, r);
    for (int d = 1; d <= 4; ++d) {
      if (r.saleItems[d] > 9) std::abort();
      if (r.marginPercent[d].toDouble() < 0 || r.marginPercent[d].toDouble() > 99.9 + 1e-9)
        std::abort();
    }
  }
  return 0;
}
