#pragma once
// The headless PC for tests: keys come from a script, time is virtual (waiting moves the
// virtual clock on and delivers the ticks that fit), every cell can be read, tones, bells
// and printer bytes are recorded. When the program waits for a key after the script has
// run out, ScriptExhausted is thrown, so a test never hangs.
//
// Script language: tokens separated by blanks.
//   F1 Enter Esc Up Ctrl+A Alt+1 ...   a named key (see namedKey in platform/scan_codes.h)
//   a I 1 . ,                          a single character: its own key
//   "12.5"  'Hello world'              each character of the text as a key (no escapes);
//                                      a quote standing alone is the quote key
//   Wait:2s  Wait:500ms  Wait:18t      let time pass before the next key (t = timer ticks)
//   Shift:60                           set the shift-state byte (hex) from here on
// Keys are handed to the keyboard one at a time, only when the program waits for one (or
// polls), so flushing the keyboard never swallows keys that are still to be "typed". A
// program that polls with nothing left to hand over sees one timer tick pass per poll, and
// after a million such polls ScriptExhausted is thrown as well.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/printer.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace blax {

class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted()
      : std::runtime_error("key script exhausted while the program waits for a key") {}
};

// A malformed token in a key script.
class BadKeyScript : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct Tone {
  int hz = 0, ms = 0;
  friend bool operator==(const Tone&, const Tone&) = default;
};

class RecordingSpeaker : public Speaker {
 public:
  void tone(int hz, int ms) override { tones.push_back({hz, ms}); }
  void bell() override { ++bells; }
  std::vector<Tone> tones;
  int bells = 0;
};

// Port 1 records what is written; every port answers `statusByte[port]` (ready by default).
class RecordingPrinters : public PrinterPorts {
 public:
  std::uint8_t status(int port) override {
    return port >= 1 && port <= 3 ? statusByte[port - 1] : printer_status::kTimeOut;
  }
  bool write(std::span<const std::uint8_t> bytes) override;
  std::uint8_t statusByte[3] = {printer_status::kReady, printer_status::kReady,
                                printer_status::kReady};
  bool failWrites = false;  // write() then fails with EIO
  std::vector<std::uint8_t> bytes;
};

// One step of a parsed script.
struct ScriptItem {
  enum class Kind { kKey, kWait, kShift } kind = Kind::kKey;
  KeyStroke key{};
  std::int64_t waitMs = 0;      // kWait, in milliseconds (ticks converted)
  std::uint8_t shiftState = 0;  // kShift
};
// Throws BadKeyScript naming the token.
std::vector<ScriptItem> parseKeyScript(std::string_view script);

class HeadlessPc : public EventPump {
 public:
  // Virtual time starts at `start`; each key the script hands over takes `keyGapMs` of
  // virtual time first (so a clock on screen moves while a test "types").
  explicit HeadlessPc(std::string_view script = "",
                      const DateTime& start = {1993, 3, 3, 9, 5, 7, 0});
  HeadlessPc(const HeadlessPc&) = delete;
  HeadlessPc& operator=(const HeadlessPc&) = delete;

  Pc& pc() { return pc_; }

  // Appends to the script.
  void addKeys(std::string_view script);
  void addKey(KeyStroke k);
  // Every character of the text as a key (no parsing).
  void typeText(std::string_view text);
  // Straight into the keyboard buffer, as if typed before the program looked.
  void pushKey(KeyStroke k) { keyboard_.push(k); }
  std::size_t scriptRemaining() const { return script_.size() - next_; }
  void setKeyGapMs(std::int64_t ms) { keyGapMs_ = ms; }

  // Lets virtual time pass now, delivering the ticks that fit.
  void advance(std::int64_t ms);

  // The screen.
  TextScreen& screen() { return screen_; }
  std::uint8_t charAt(int x, int y) const { return screen_.character(x, y); }
  std::uint8_t attrAt(int x, int y) const { return screen_.attribute(x, y); }
  // Code page 437 bytes of `length` cells from (x, y) along the row (and on).
  std::string text(int x, int y, int length) const;
  // Row y as 80 bytes.
  std::string row(int y) const { return text(1, y, TextScreen::kColumns); }
  // Row y in UTF-8 (for readable failure messages).
  std::string rowUtf8(int y) const;

  Keyboard& keyboard() { return keyboard_; }
  Timer& timer() { return timer_; }
  VirtualClock& clock() { return clock_; }
  RecordingSpeaker& speaker() { return speaker_; }
  RecordingPrinters& printers() { return printers_; }
  ScriptedRandom& random() { return random_; }
  Vga& vga() { return vga_; }
  // How many times the program waited (for a key or time) or presented — each a point where
  // the screen reaches the display.
  std::uint64_t presents() const { return presents_; }

  // EventPump
  void waitForEvents() override;
  void pollEvents() override;
  void delay(int ms) override;
  void present() override { ++presents_; }

 private:
  bool feedOne();  // hands over the next script item; false when none is left

  TextScreen screen_;
  Keyboard keyboard_{*this};
  Timer timer_;
  VirtualClock clock_;
  RecordingSpeaker speaker_;
  RecordingPrinters printers_;
  ScriptedRandom random_;
  Vga vga_;
  Pc pc_;
  std::vector<ScriptItem> script_;
  std::size_t next_ = 0;
  std::int64_t keyGapMs_ = 0;
  std::int64_t elapsedMs_ = 0;  // virtual time since the start, for the tick count
  std::uint64_t presents_ = 0;
  std::uint64_t idlePolls_ = 0;
};

}  // namespace blax
