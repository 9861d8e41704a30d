#pragma once
// The PC speaker through SDL audio: a square wave, as the speaker sounded. The sound device
// is opened for each tone and closed after it, so nothing plays (or runs) in between; where
// there is no device the tone is silent and nothing is reported.

#include "platform/events.h"
#include "platform/speaker.h"

namespace blax::window {

class WindowSpeaker : public Speaker {
 public:
  // While a tone plays the program's waits go on through `events` (keys are taken in, the
  // clock ticks, the window is drawn).
  explicit WindowSpeaker(EventPump& events) : events_(events) {}
  void tone(int hz, int ms) override;
  // A short beep.
  void bell() override;

 private:
  EventPump& events_;
};

}  // namespace blax::window
