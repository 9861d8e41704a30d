// A tiny program on the terminal back end for the pseudo-terminal test: it draws a known
// screen (every code page 437 character, the 16 colours as foregrounds and backgrounds,
// a blinking word), logs every keystroke as "scan char" lines to the file named by its
// argument, and shows the timer ticking. 'g' switches to graphics
// mode, 't' back to text, '!' makes it abort, Esc ends it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/text_screen.h"
#include "platform/timer.h"
#include "platform/vga.h"
#include "records/fatal_error.h"

namespace {

void text(blax::TextScreen& s, int x, int y, std::uint8_t attr, const std::string& t) {
  for (std::size_t i = 0; i < t.size(); ++i)
    s.put(x + static_cast<int>(i), y, static_cast<std::uint8_t>(t[i]), attr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KEYLOG\n", argv[0]);
    return 2;
  }
  std::FILE* log = std::fopen(argv[1], "w");
  if (log == nullptr) return 2;
  try {
    auto terminal = blax::openTerminal();
    blax::Pc& pc = terminal->pc();
    blax::TextScreen& s = pc.screen;
    s.setCursorShape(blax::TextScreen::kCursorOff, 0);
    text(s, 1, 1, 0x1E, "BLAX terminal demo");
    // Characters 1..255, 79 to a row from row 3.
    for (int ch = 1; ch < 256; ++ch)
      s.put((ch - 1) % 79 + 1, 3 + (ch - 1) / 79, static_cast<std::uint8_t>(ch), 0x07);
    for (int c = 0; c < 16; ++c) {
      text(s, 1 + c * 5, 8, static_cast<std::uint8_t>(c), "\xDB\xDB\xDB\xDB");
      if (c < 8) text(s, 1 + c * 5, 9, static_cast<std::uint8_t>(c << 4 | 15), " bg ");
    }
    text(s, 1, 10, 0x8E, "BLINK");
    text(s, 1, 20, 0x07, "Press keys; Esc ends.");
    unsigned long ticks = 0;
    pc.timer.install([&] {
      ++ticks;
      text(s, 1, 24, 0x1A, "ticks " + std::to_string(ticks / 18));
    });
    std::fprintf(log, "ready %d\n", static_cast<int>(getpid()));
    std::fflush(log);
    for (;;) {
      const blax::KeyStroke k = pc.keyboard.read();
      std::fprintf(log, "%u %u\n", unsigned{k.scan}, unsigned{k.ch});
      std::fflush(log);
      text(s, 1, 22, 0x07,
           "scan " + std::to_string(k.scan) + " char " + std::to_string(k.ch) + "    ");
      if (k.scan == 1) break;
      if (k.ch == '!') std::abort();  // for the crash test
      if (k.ch == 'g') {              // graphics mode: sixteen colour stripes
        pc.vga.setMode(blax::Vga::kGraphics640x480x16);
        for (int y = 0; y < blax::Vga::kHeight; ++y)
          for (int x = 0; x < blax::Vga::kWidth; ++x)
            pc.vga.setPixel(x, y, static_cast<std::uint8_t>(x / 40));
      }
      if (k.ch == 't') pc.vga.setMode(blax::Vga::kColourText);  // the text screen again
    }
    pc.timer.remove();
  } catch (const blax::FatalError& e) {
    std::fprintf(stderr, "%s\n", blax::runtimeErrorReport(e).c_str());
    return 1;
  }
  std::fclose(log);
  return 0;
}
