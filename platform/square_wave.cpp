#include "platform/square_wave.h"

namespace blax {

namespace {

constexpr std::int16_t kAmplitude = 6000;

}  // namespace

std::vector<std::int16_t> squareWave(int hz, int ms, int rate) {
  if (hz <= 0 || ms <= 0 || rate <= 0) return {};
  const long count = static_cast<long>(rate) * ms / 1000;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    // The position within the current period, in whole samples: the first half is high.
    const long phase = (i * hz) % rate;
    samples[static_cast<std::size_t>(i)] = phase * 2 < rate ? kAmplitude : -kAmplitude;
  }
  return samples;
}

}  // namespace blax
