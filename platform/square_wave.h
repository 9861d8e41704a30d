#pragma once
// The PC speaker's tone as sound samples, for the back ends that play it on a sound device.

#include <cstdint>
#include <vector>

namespace blax {

// The sample rate the back ends play tones at: plenty for a square wave of a few hundred Hz.
inline constexpr int kToneSampleRate = 22050;

// `ms` milliseconds of a square wave of `hz` at `rate` samples a second, 16-bit mono, the
// first half of each period high: the shape of the speaker's tone, at a moderate volume.
// Empty when any of the three is not positive.
std::vector<std::int16_t> squareWave(int hz, int ms, int rate);

}  // namespace blax
