#pragma once
// Areas of the filebase that hold figures the game cannot show (records/shown_figures.h):
// which summary slot is at fault, and the message that refuses the area.

#include <cstddef>
#include <optional>
#include <string>

#include "records/one_based.h"
#include "records/records.h"
#include "records/shown_figures.h"

namespace blax {

// The first of the area's summary slots (1..28) whose net worth cannot be shown.
std::optional<std::size_t> damagedSummarySlot(const OneBased<ActivitySummaryRecord, 28>& slots,
                                              int areaIndex, int storeCount);

// " Market area B is damaged: record 6 of BI0DR.DAT holds an unusable figure." (records
// counted from 1)
std::string damagedAreaMessage(char areaLetter, const char* file, std::size_t recordNumber);

}  // namespace blax
