#include "filebase/damaged_figures.h"

namespace blax {

std::optional<std::size_t> damagedSummarySlot(const OneBased<ActivitySummaryRecord, 28>& slots,
                                              int areaIndex, int storeCount) {
  const int first = areaIndex * 4 + 1;
  for (int k = 0; k < storeCount && k < 4; ++k) {
    const auto slot = static_cast<std::size_t>(first + k);
    if (!summaryNetWorthShowable(slots[slot].netWorth)) return slot;
  }
  return std::nullopt;
}

std::string damagedAreaMessage(char areaLetter, const char* file, std::size_t recordNumber) {
  return std::string(" Market area ") + areaLetter + " is damaged: record " +
         std::to_string(recordNumber) + " of " + file + " holds an unusable figure.";
}

}  // namespace blax
