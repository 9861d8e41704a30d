#pragma once
// Where the program blocks. Every wait (for a key, for time to pass) goes through the back
// end's event pump, which takes in input, delivers the timer's ticks and presents the
// screen; so the program needs no threads.

namespace blax {

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Presents the screen, then blocks until something happened (a key arrived or a timer
  // tick was delivered). Callers loop on their own condition.
  virtual void waitForEvents() = 0;
  // Takes in pending input and due ticks and presents the screen, without blocking.
  virtual void pollEvents() = 0;
  // Lets `ms` milliseconds pass, delivering ticks and taking in keys meanwhile.
  virtual void delay(int ms) = 0;
  // Shows the screen now, before work that takes a noticeable time (which would otherwise
  // run with the screen still as it was at the last wait).
  virtual void present() = 0;
};

}  // namespace blax
