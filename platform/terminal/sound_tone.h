#pragma once
// A tone through the system's sound (ALSA), for the period end's signal. Where the machine
// has no sound device the caller falls back to the terminal's bell.

#include <cstdint>
#include <string>
#include <vector>

namespace blax {

// `ms` milliseconds of a square wave of `hz` at `rate` samples per second, 16-bit mono: the
// shape of the PC speaker's tone, at a moderate volume.
std::vector<std::int16_t> squareWave(int hz, int ms, int rate);

// Plays the tone on the sound device `device` and returns once it has been played; false
// (and nothing printed) when there is no such device or it cannot play.
bool playSoundTone(int hz, int ms, const std::string& device = "default");

}  // namespace blax
