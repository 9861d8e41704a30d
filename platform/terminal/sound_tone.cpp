#include "platform/terminal/sound_tone.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "platform/square_wave.h"

namespace blax {

namespace {

// ALSA reports its failures on stderr, which would land on the game's screen.
extern "C" void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

bool playSoundTone(int hz, int ms, const std::string& device) {
  const std::vector<std::int16_t> samples = squareWave(hz, ms, kToneSampleRate);
  if (samples.empty()) return false;
  snd_lib_error_set_handler(silentAlsaError);
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking, so a device held by another program is a quick failure.
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return false;
  }
  bool played = snd_pcm_nonblock(pcm, 0) == 0 &&
                snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                   kToneSampleRate, 1, 100000) == 0;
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
