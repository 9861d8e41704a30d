#include "platform/terminal/sound_tone.h"

#include <alsa/asoundlib.h>

#include <cstdarg>

namespace blax {

namespace {

constexpr int kRate = 22050;
constexpr std::int16_t kAmplitude = 6000;

// ALSA reports its failures on stderr, which would land on the game's screen.
extern "C" void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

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

bool playSoundTone(int hz, int ms, const std::string& device) {
  const std::vector<std::int16_t> samples = squareWave(hz, ms, kRate);
  if (samples.empty()) return false;
  snd_lib_error_set_handler(silentAlsaError);
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking, so a device held by another program is a quick failure.
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return false;
  }
  bool played = snd_pcm_nonblock(pcm, 0) == 0 &&
                snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate,
                                   1, 100000) == 0;
  snd_pcm_uframes_t done = 0;
  while (played && done < samples.size()) {
    const snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
    if (n < 0) {
      played = snd_pcm_recover(pcm, static_cast<int>(n), 1) == 0;
    } else {
      done += static_cast<snd_pcm_uframes_t>(n);
    }
  }
  if (played) snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
  return played;
}

}  // namespace blax
