#pragma once
// Areas of the filebase that hold figures the game cannot show (records/shown_figures.h):
// the message that refuses such an area.

#include <cstddef>
#include <string>

#include "records/shown_figures.h"

namespace blax {

// " Market area B is damaged: record 6 of BI0DR.DAT holds an unusable figure." (records
// counted from 1)
std::string damagedAreaMessage(char areaLetter, const char* file, std::size_t recordNumber);

}  // namespace blax
