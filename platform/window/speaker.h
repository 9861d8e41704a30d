#pragma once
// The PC speaker through SDL audio: a square wave, as the speaker sounded. The sound device
// is opened at the first tone and kept until the window closes, its thread held still
// between tones, so that a tone costs its own length alone and the device nothing while
// the program waits; where there is no device the tone is silent and nothing is reported.

#include <SDL2/SDL.h>

#include "platform/events.h"
#include "platform/speaker.h"

namespace blax::window {

class WindowSpeaker : public Speaker {
 public:
  // While a tone plays the program's waits go on through `events` (keys are taken in, the
  // clock ticks, the window is drawn).
  explicit WindowSpeaker(EventPump& events) : events_(events) {}
  ~WindowSpeaker() override { close(); }
  WindowSpeaker(const WindowSpeaker&) = delete;
  WindowSpeaker& operator=(const WindowSpeaker&) = delete;

  void tone(int hz, int ms) override;
  // A short beep.
  void bell() override;
  // Gives the sound device back (before SDL is shut down); the next tone opens it again.
  void close();

 private:
  bool open();
  void park();
  void unpark();

  EventPump& events_;
  enum class Device { kNotTried, kOpen, kNone } state_ = Device::kNotTried;
  SDL_AudioDeviceID device_ = 0;
  bool parked_ = false;
};

}  // namespace blax::window
