// The program the terminal benchmark drives (bench/terminal/run.sh). Modes:
//   first  draw a full screen, present it once and end (time to the first screen)
//   wait   draw a full screen with the clock ticking and wait for keys: 'x' changes one
//          cell in the surrounding attribute, 'c' one cell in a new attribute, Esc ends.
// Each handled key is acknowledged by a line in the file named by the second argument.

#include <cstdio>
#include <string>

#include "console/kit.h"
#include "platform/scan_codes.h"
#include "platform/terminal/terminal.h"
#include "records/fatal_error.h"

namespace {

void fullScreen(blax::Kit& kit) {
  kit.hideCursor();
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      kit.writeChar(x, y, static_cast<std::uint8_t>(0x10 * (y % 8) + 15),
                    static_cast<std::uint8_t>('A' + (x + y) % 26));
  kit.drawBox(10, 5, 70, 20, 2, ' ', 0x0E, 0x10, 0x0F, 0x10);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "wait";
  std::FILE* ack = argc > 2 ? std::fopen(argv[2], "w") : nullptr;
  try {
    auto terminal = blax::openTerminal();
    blax::Pc& pc = terminal->pc();
    blax::Kit kit(pc);
    fullScreen(kit);
    if (mode == "first") {
      pc.events.pollEvents();
      return 0;
    }
    kit.startClock(71, 24, 0x1A, false);
    auto acknowledge = [&](const char* what) {
      pc.events.pollEvents();  // present before telling the driver
      if (ack == nullptr) return;
      std::fprintf(ack, "%s\n", what);
      std::fflush(ack);
    };
    acknowledge("ready");
    for (;;) {
      const blax::KeyStroke key = kit.readKey();
      if (key.scan == blax::scan::kEsc) break;
      if (key.ch == 'x') {
        kit.writeChar(40, 12, 0x1E, '#');  // same attribute as the box's inside
        acknowledge("x");
      } else if (key.ch == 'c') {
        kit.writeChar(40, 13, 0x4F, '#');
        acknowledge("c");
      }
    }
    kit.stopClock();
  } catch (const blax::FatalError& e) {
    std::fprintf(stderr, "%s\n", blax::runtimeErrorReport(e).c_str());
    return 1;
  }
  return 0;
}
