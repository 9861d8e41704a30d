/*
 * Builds the message that refuses a damaged area, printing the record number exactly as it is
 * passed.
 */
#include "filebase/damaged_figures.h"

namespace blax {

std::string damagedAreaMessage(char areaLetter, const char* file, std::size_t recordNumber) {
  return std::string(" Market area ") + areaLetter + " is damaged: record " +
         std::to_string(recordNumber) + " of " + file + " holds an unusable figure.";
}

}  // namespace blax
