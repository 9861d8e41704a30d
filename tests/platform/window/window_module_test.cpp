// What a program meets when it asks for a window: the choice of front end, and the window
// module found, checked and called. This test, like the programs, does not link SDL2: the
// module brings it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/front_end.h"
#include "platform/printer.h"
#include "platform/text_screen.h"
#include "platform/window/module_loader.h"

namespace blax {
namespace {

namespace fs = std::filesystem;

// The build supplies both paths: the real module, and the folder with the shared objects that must
// be refused.
const fs::path kModule = BLAX_WINDOW_MODULE;
const fs::path kOthers = BLAX_OTHER_MODULES;

// The longest name a program puts before the message.
constexpr std::size_t kProgramPrefix = sizeof("blaxinit: ") - 1;

// Gives the message of the refusal. If a window does open, it is closed again at once and a text
// comes back that equals no expected message, so the caller's comparison fails. Other exceptions
// are not caught and fail the test.
std::string refusal(const std::vector<fs::path>& candidates) {
  try {
    window::openWindowThrough(candidates, WindowOptions{});
  } catch (const WindowUnavailable& e) {
    return e.what();
  }
  return "(a window was opened)";
}

// A folder for one test, removed with its contents even when an assertion leaves the test early.
// The process id in its name keeps test programs running at the same time apart.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("blax-window-module-" + std::to_string(getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

TEST(WindowFrontEnd, OptionThenSettingThenTheTerminal) {
  // No setting and an empty one both mean the terminal.
  EXPECT_EQ(chooseFrontEnd(false, nullptr), FrontEnd::kTerminal);
  EXPECT_EQ(chooseFrontEnd(false, ""), FrontEnd::kTerminal);
  EXPECT_EQ(chooseFrontEnd(false, "terminal"), FrontEnd::kTerminal);
  EXPECT_EQ(chooseFrontEnd(false, "window"), FrontEnd::kWindow);
  EXPECT_EQ(chooseFrontEnd(false, "Window"), FrontEnd::kWindow);
  // The option wins over any setting, even one that would be refused by itself, as "bogus" would.
  EXPECT_EQ(chooseFrontEnd(true, "terminal"), FrontEnd::kWindow);
  EXPECT_EQ(chooseFrontEnd(true, "bogus"), FrontEnd::kWindow);
  // An unknown setting gives no front end at all; it does not fall back to the terminal.
  EXPECT_FALSE(chooseFrontEnd(false, "sdl"));
}

// Only paths are computed here, so nothing needs to exist under /opt/blax. The order is part of
// the check, since the first candidate that exists is the one used.
TEST(WindowModule, LookedForBesideTheProgramThenInItsInstallation) {
  const fs::path prefix = "/opt/blax";
  const auto candidates = window::moduleCandidates(prefix / BLAX_INSTALL_BINDIR / "BLAX31");
  const std::vector<fs::path> expected = {prefix / BLAX_INSTALL_BINDIR / "blax-window.so",
                                          prefix / BLAX_INSTALL_MODULEDIR / "blax-window.so"};
  EXPECT_EQ(candidates, expected);
}

TEST(WindowModule, AMissingForeignOrBrokenModuleIsRefusedPlainly) {
  TempDir dir;
  const fs::path notElf = dir.path / "not-elf" / "blax-window.so";
  fs::create_directories(notElf.parent_path());
  // The text is 110 bytes long, more than the 64 of an ELF header. The loader reports a shorter
  // file as too short, which is not the message expected below.
  std::ofstream(notElf) << std::string(40, '-') << " a text, not a shared object "
                        << std::string(40, '-') << '\n';
  // A folder with the module's name: existing is not enough, it has to be passed over like a
  // missing file.
  const fs::path folder = dir.path / "folder" / "blax-window.so";
  fs::create_directories(folder);
  // A module in the current directory, named as a relative path, is not taken.
  const fs::path here = fs::current_path();
  // The current directory belongs to the whole process. A good module is copied into it, so the
  // relative path would open a window if it were accepted.
  fs::current_path(dir.path);
  fs::copy_file(kModule, dir.path / "blax-window.so");

  const std::string missing = "blax-window.so is missing: install the package blax-window.";
  const std::string foreign = "the window front end blax-window.so is from another build of BLAX.";
  struct Case {
    const char* what;
    std::vector<fs::path> candidates;
    std::string message;
  };
  // A module without the entry points and one with a different key get the same message, since
  // neither belongs to this build.
  const Case cases[] = {
      {"none there", {dir.path / "none" / "blax-window.so", folder}, missing},
      {"relative", {"blax-window.so"}, missing},
      {"no shared object", {notElf}, "the window front end cannot be loaded: invalid ELF header."},
      {"a library missing",
       {kOthers / "needs_gone.so"},
       "the window front end cannot be loaded: libblax_gone.so is missing."},
      {"no entry points", {kOthers / "no_entries.so"}, foreign},
      {"another build's key", {kOthers / "other_key.so"}, foreign},
      // The first that exists is the one: a good module later in the list is not tried.
      {"the first that exists",
       {dir.path / "none" / "blax-window.so", kOthers / "other_key.so", kModule},
       foreign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string said = refusal(c.candidates);
    EXPECT_EQ(said, c.message);
    // The message has to fit on one line of 80 columns together with the program's name:
    // "blaxinit: " takes 10, which leaves 70.
    EXPECT_LE(kProgramPrefix + said.size(), 80u);
  }
  // Back to the old directory before TempDir removes the one the process stands in. The loop uses
  // only EXPECT checks, so a failed case still gets here.
  fs::current_path(here);
}

// A printer that keeps what it is sent. Every port reports the same status and every write
// succeeds; successive writes are joined in `written`.
class RecordingPrinters : public PrinterPorts {
 public:
  std::uint8_t status(int) override { return 0x90; }
  bool write(std::span<const std::uint8_t> bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
    return true;
  }
  std::vector<std::uint8_t> written;
};

TEST(WindowModule, TheModuleOpensAWindowOnThisProgramsObjectsOrSaysWhyNot) {
  // All three have to be gone for this refusal: a display variable or a chosen video driver left
  // over from the caller's environment could let the window open.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(refusal({kModule}),
            "no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set).");

  // The display variables stay unset from here on, so it is the offscreen driver that lets the
  // window open.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  WindowOptions options;
  options.width = 720;
  options.height = 540;
  options.stillTime = true;
  auto printers = std::make_unique<RecordingPrinters>();
  // The plain pointer is taken before ownership moves into the options, because `printers` is null
  // afterwards. It is used only while the window is open.
  RecordingPrinters* ours = printers.get();
  options.printers = std::move(printers);
  auto window = window::openWindowThrough({kModule}, std::move(options));
  ASSERT_NE(window, nullptr);

  Pc& pc = window->pc();
  // Comparing addresses shows that the module works on the very object passed in, not on one of
  // its own.
  EXPECT_EQ(&pc.printers, ours);
  const std::uint8_t page[] = {'B', 'L', 'A', 'X', '\f'};
  EXPECT_TRUE(pc.printers.write(page));
  EXPECT_EQ(ours->written, std::vector<std::uint8_t>(std::begin(page), std::end(page)));

  // A full block, yellow on blue, in cell (40, 12): the window shows its foreground there.
  pc.screen.put(40, 12, 0xDB, 0x1E);
  // The changed cell has to be presented before the picture is read back.
  pc.events.present();
  const WindowPicture picture = window->picture();
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 540);
  const int x = window->viewX() + (39 * 9 + 4) * window->viewWidth() / 720;
  const int y = window->viewY() + (11 * 16 + 8) * window->viewHeight() / 400;
  EXPECT_EQ(picture.at(x, y), 0xFFFF55u);
  // One text row further down, 540 / 25 = 21 lines, lies the untouched cell below, which must
  // still be black.
  EXPECT_EQ(picture.at(x, y + window->viewHeight() / 25), 0x000000u);
  window->restore();
}

}  // namespace
}  // namespace blax
