#include "platform/window/speaker.h"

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

bool WindowSpeaker::open() {
  if (state_ != Device::kNotTried) return state_ == Device::kOpen;
  state_ = Device::kNone;  // one attempt: a missing device is not looked for at every tone
  snd_lib_error_set_handler(quietAlsa);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kToneSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  state_ = Device::kOpen;
  SDL_PauseAudioDevice(device_, 0);
  park();
  return true;
}

// Between tones the device's thread is held at the device's lock: it would otherwise wake
// every few milliseconds to play silence for as long as the device is open.
void WindowSpeaker::park() {
  SDL_LockAudioDevice(device_);
  parked_ = true;
}

void WindowSpeaker::unpark() {
  if (!parked_) return;
  parked_ = false;
  SDL_UnlockAudioDevice(device_);
}

void WindowSpeaker::close() {
  if (state_ == Device::kOpen) {
    unpark();
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  device_ = 0;
  state_ = Device::kNotTried;
}

void WindowSpeaker::tone(int hz, int ms) {
  const std::vector<std::int16_t> samples = squareWave(hz, ms, kToneSampleRate);
  if (samples.empty() || !open()) return;
  if (SDL_QueueAudio(device_, samples.data(),
                     static_cast<Uint32>(samples.size() * sizeof(std::int16_t))) != 0)
    return;
  unpark();
  events_.delay(ms);
  // The program goes on once the device has taken the tone in: its last buffer (a few
  // milliseconds) is the sound system's to play by then.
  while (SDL_GetQueuedAudioSize(device_) > 0) events_.delay(5);
  park();
}

void WindowSpeaker::bell() { tone(kBellHz, kBellMs); }

}  // namespace blax::window
