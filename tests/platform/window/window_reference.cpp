// What the game's window should show after a key script, as a PPM picture: the game runs on
// the headless PC over a new filebase, from the given moment, until the script has run out;
// its screen is then drawn through the VGA's character table and placed as the window
// places it. The end-to-end tests compare a screenshot of the real window with it.
//   window_reference OUT.ppm WIDTH HEIGHT 'KEY SCRIPT' YYYY MM DD hh mm ss

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game.h"
#include "platform/headless.h"
#include "platform/window/view.h"
#include "tests/game/game_fixture.h"
#include "tests/platform/window/reference.h"

namespace t = blax::testing;

int main(int argc, char** argv) {
  if (argc != 11) {
    std::fputs("usage: window_reference OUT.ppm WIDTH HEIGHT SCRIPT YYYY MM DD hh mm ss\n", stderr);
    return 2;
  }
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  blax::DateTime at;
  at.year = std::atoi(argv[5]);
  at.month = std::atoi(argv[6]);
  at.day = std::atoi(argv[7]);
  at.hour = std::atoi(argv[8]);
  at.minute = std::atoi(argv[9]);
  at.second = std::atoi(argv[10]);
  blax::DateTime before = at;
  before.year -= 1;
  try {
    t::TempDirectory dir;
    t::writeEmptyFilebase(dir.path(), before);
    std::filesystem::copy_file(std::filesystem::path(BLAX_BINARY_DIR) / "data" / "blax31x.PCX",
                               dir.path() / "blax31x.PCX");
    blax::HeadlessPc hp(argv[4], at);
    {
      blax::Game game(hp.pc(), dir.path());
      try {
        game.run();
      } catch (const blax::ScriptExhausted&) {
      }
    }
    const t::Image picture = t::renderScreen(hp.screen(), hp.vga());
    const blax::window::ViewRect v = blax::window::viewRect(width, height, picture.width);
    if (!t::writePpm(t::inWindow(picture, width, height, {v.x, v.y, v.width, v.height}), argv[1]))
      return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_reference: %s\n", e.what());
    return 1;
  }
  return 0;
}
