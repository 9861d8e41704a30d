#pragma once
// A tone through the system's sound (ALSA), for the period end's signal. Where the machine
// has no sound device the caller falls back to the terminal's bell.

#include <string>

namespace blax {

// Plays the tone on the sound device `device` and returns once it has been played; false
// (and nothing printed) when there is no such device or it cannot play.
bool playSoundTone(int hz, int ms, const std::string& device = "default");

}  // namespace blax
