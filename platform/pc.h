#pragma once
// The PC the programs are written for: what every program and screen test is given. The
// back end (terminal or headless) owns the concrete objects; Pc only refers to them.

namespace blax {

// Pc holds references only, so a user includes the header of each device it works with.
class Clock;
class EventPump;
class Keyboard;
class PrinterPorts;
class Random;
class Speaker;
class TextScreen;
class Timer;
class Vga;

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
