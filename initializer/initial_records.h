#pragma once
// The contents of an empty filebase: seven unused market areas and a system log dated at the
// moment of initialization.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "filebase/startup_stamp.h"

namespace blax {

struct InitialFile {
  std::string name;   // e.g. "BI0DR.DAT"
  std::string label;  // the setup screen's label, 16 characters
  std::vector<std::uint8_t> bytes;
};

// The five files in the order they are created: BISYSLOG.DAT, BI0LG.DAT, BI0DR.DAT,
// BI0SD.DAT, BI0LD.DAT. The log takes the stamp's date and hh+mm+ss.
std::array<InitialFile, 5> initialFilebase(const StartupStamp& stamp);

}  // namespace blax
