#include "platform/window/speaker.h"

#include <SDL2/SDL.h>
#include <alsa/asoundlib.h>

#include <cstdint>
#include <vector>

#include "platform/square_wave.h"

namespace blax::window {
namespace {

constexpr int kBellHz = 880, kBellMs = 120;

// Where SDL falls back to ALSA and there is no sound card, ALSA reports it on stderr.
extern "C" {
static void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}

}  // namespace

void WindowSpeaker::tone(int hz, int ms) {
  const std::vector<std::int16_t> samples = squareWave(hz, ms, kToneSampleRate);
  if (samples.empty()) return;
  snd_lib_error_set_handler(quietAlsa);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kToneSampleRate;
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
