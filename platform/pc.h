#pragma once
// The PC the programs are written for: what every program and screen test is given. The
// back end (terminal or headless) owns the concrete objects; Pc only refers to them.

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace blax {

struct Pc {
  TextScreen& screen;
  Keyboard& keyboard;
  Timer& timer;
  Clock& clock;
  Speaker& speaker;
  PrinterPorts& printers;
  Random& random;
  Vga& vga;
  EventPump& events;
};

}  // namespace blax
