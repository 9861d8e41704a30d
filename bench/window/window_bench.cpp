// The program the window benchmark drives (bench/window/run.py): a full text screen with the
// clock ticking, waiting for keys in a window of its own, opened through the window module
// as the programs open it (window_bench_linked: with SDL2 linked in, as the programs were
// before the module). 'x' changes one cell; once the window shows the change (the next wait
// finds nothing to do), a line "x <ns>" with the moment (CLOCK_REALTIME, nanoseconds) goes
// to the file named by the last argument. 't' plays the period end's tone (400 Hz, 500 ms)
// and then writes "t <ns>" with the time it took. Esc ends. "ready <ns>" is written once the first
// screen is shown. With --terminal the same screen is shown in the terminal instead, for
// the figures of the terminal beside the window's.

#include <time.h>

#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "console/kit.h"
#include "platform/scan_codes.h"
#include "platform/speaker.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window.h"
#include "records/fatal_error.h"
#ifndef BLAX_BENCH_LINKED
#include "platform/window/module_loader.h"
#endif

namespace {

long long nowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

void fullScreen(blax::Kit& kit) {
  kit.hideCursor();
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      kit.writeChar(x, y, static_cast<std::uint8_t>(0x10 * (y % 8) + 15),
                    static_cast<std::uint8_t>('A' + (x + y) % 26));
  kit.drawBox(10, 5, 70, 20, 2, ' ', 0x0E, 0x10, 0x0F, 0x10);
}

std::unique_ptr<blax::WindowPc> open(blax::WindowOptions options) {
#ifdef BLAX_BENCH_LINKED
  return blax::openSdlWindow(std::move(options));
#else
  return blax::window::openWindowThrough({BLAX_WINDOW_MODULE}, std::move(options));
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const bool inTerminal = argc > 1 && std::string_view(argv[1]) == "--terminal";
  std::FILE* ack = argc > (inTerminal ? 2 : 1) ? std::fopen(argv[argc - 1], "w") : nullptr;
  const char* pending = "ready";
  auto acknowledge = [&] {
    if (pending == nullptr || ack == nullptr) return;
    std::fprintf(ack, "%s %lld\n", pending, nowNs());
    std::fflush(ack);
    pending = nullptr;
  };
  try {
    std::unique_ptr<blax::TerminalPc> terminal;
    std::unique_ptr<blax::WindowPc> window;
    if (inTerminal) {
      terminal = blax::openTerminal();
    } else {
      blax::WindowOptions options;
      options.title = "window_bench";
      options.onIdle = [&](blax::WindowPc&) { acknowledge(); };
      window = open(std::move(options));
    }
    blax::Pc& pc = window ? window->pc() : terminal->pc();
    blax::Kit kit(pc);
    fullScreen(kit);
    kit.startClock(71, 24, 0x1A, false);
    if (terminal) {
      pc.events.present();
      acknowledge();
    }
    bool flip = false;
    for (;;) {
      const blax::KeyStroke key = kit.readKey();
      if (key.scan == blax::scan::kEsc) break;
      if (key.ch == 't' && ack != nullptr) {
        const long long start = nowNs();
        pc.speaker.tone(400, 500);
        std::fprintf(ack, "t %lld\n", nowNs() - start);
        std::fflush(ack);
      }
      if (key.ch == 'x') {
        flip = !flip;
        kit.writeChar(40, 12, flip ? 0x4F : 0x1E, '#');
        pending = "x";
        if (terminal) {
          pc.events.present();
          acknowledge();
        }
      }
    }
    kit.stopClock();
    if (terminal) terminal->restore();
  } catch (const blax::WindowUnavailable& e) {
    std::fprintf(stderr, "window_bench: %s\n", e.what());
    return 1;
  } catch (const blax::FatalError& e) {
    std::fprintf(stderr, "%s\n", blax::runtimeErrorReport(e).c_str());
    return 1;
  }
  return 0;
}
