#include "platform/window/speaker.h"

#include <SDL2/SDL.h>
#include <alsa/asoundlib.h>

namespace blax::window {
namespace {

constexpr int kRate = 22050;
constexpr std::int16_t kAmplitude = 6000;
constexpr int kBellHz = 880, kBellMs = 120;

// Where SDL falls back to ALSA and there is no sound card, ALSA reports it on stderr.
extern "C" {
static void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}

}  // namespace

std::vector<std::int16_t> squareWave(int hz, int ms, int rate) {
  if (hz <= 0 || ms <= 0 || rate <= 0) return {};
  const long count = static_cast<long>(rate) * ms / 1000;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    const long phase = (i * hz) % rate;  // the place within the current period
    samples[static_cast<std::size_t>(i)] = phase * 2 < rate ? kAmplitude : -kAmplitude;
  }
  return samples;
}

void WindowSpeaker::tone(int hz, int ms) {
  const std::vector<std::int16_t> samples = squareWave(hz, ms, kRate);
  if (samples.empty()) return;
  snd_lib_error_set_handler(quietAlsa);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device != 0) {
    if (SDL_QueueAudio(device, samples.data(),
                       static_cast<Uint32>(samples.size() * sizeof(std::int16_t))) == 0) {
      SDL_PauseAudioDevice(device, 0);
      events_.delay(ms);
      while (SDL_GetQueuedAudioSize(device) > 0) events_.delay(5);
      // The device's own buffer still plays after the queue has run dry.
      events_.delay(1000 * have.samples / have.freq + 10);
    }
    SDL_CloseAudioDevice(device);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowSpeaker::bell() { tone(kBellHz, kBellMs); }

}  // namespace blax::window
