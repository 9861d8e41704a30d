#pragma once
// Writes the VGA frame buffer as a PNG in its palette's colours, so that a person can look
// at what a graphics test drew.

#include <string>

#include "platform/vga.h"

namespace blax::testing {

// False when the file cannot be written.
bool writePngSnapshot(const Vga& vga, const std::string& path);

}  // namespace blax::testing
