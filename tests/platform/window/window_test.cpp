// The window back end itself on SDL's offscreen video driver: the pixels the window holds,
// read back from its surface, against the headless PC's buffers rendered through the same
// character table; the game played through SDL's key events; the close button, blinking,
// the clock's ticks, the tone and full screen.

#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/kit.h"
#include "game/game.h"
#include "platform/headless.h"
#include "platform/scan_codes.h"
#include "tests/game/game_fixture.h"
#include "tests/platform/window/reference.h"
#include "tests/platform/window/sdl_keys.h"

namespace blax::testing {
namespace {

constexpr DateTime kInitialized{1993, 3, 1, 16, 30, 0, 0};

struct OffscreenWindow : ::testing::Test {
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

std::unique_ptr<WindowPc> openTestWindow(int width, int height, Clock* clock = nullptr,
                                         Random* random = nullptr, bool stillTime = true,
                                         std::function<void(WindowPc&)> onIdle = nullptr) {
  WindowOptions options;
  options.title = "window test";
  options.width = width;
  options.height = height;
  options.clock = clock;
  options.random = random;
  options.stillTime = stillTime;
  options.onIdle = std::move(onIdle);
  return openSdlWindow(std::move(options));
}

// What the window should show of the PC's screen now.
Image expectedWindow(WindowPc& w) {
  const Pc& pc = w.pc();
  const WindowPicture p = w.picture();
  return inWindow(renderScreen(pc.screen, pc.vga), p.width, p.height,
                  {w.viewX(), w.viewY(), w.viewWidth(), w.viewHeight()});
}

void pushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// A session step by step: keys in the key-script language; once they are typed and the
// program waits with nothing left to read, the window's close button (when asked for) and a
// look at the screen (when named).
struct Step {
  std::string keys;
  std::string look;
  bool close = false;
};

// Hands the steps over to the window as SDL events, one key each time the program waits.
class WindowDriver {
 public:
  explicit WindowDriver(std::vector<Step> steps) : steps_(std::move(steps)) {}
  void operator()(WindowPc& w) {
    for (;;) {
      if (next_ < keys_.size()) {
        const KeyStroke k = keys_[next_++];
        const auto sdl = sdlKeyFor(k);
        if (!sdl) throw std::logic_error("no SDL key for " + keyName(k));
        pushKey(*sdl, w.windowId());
        return;
      }
      if (current_ >= static_cast<int>(steps_.size())) throw ScriptExhausted();
      if (current_ >= 0) {
        const Step& s = steps_[static_cast<std::size_t>(current_)];
        if (s.close && !closed_) {
          closed_ = true;
          pushQuit();
          return;
        }
        if (!s.look.empty()) {
          looks[s.look] = fromWindow(w.picture());
          expected[s.look] = expectedWindow(w);
        }
      }
      if (++current_ >= static_cast<int>(steps_.size())) throw ScriptExhausted();
      keys_.clear();
      next_ = 0;
      closed_ = false;
      for (const ScriptItem& item : parseKeyScript(steps_[static_cast<std::size_t>(current_)].keys))
        keys_.push_back(item.key);
    }
  }
  std::map<std::string, Image> looks, expected;

 private:
  std::vector<Step> steps_;
  int current_ = -1;  // no step begun
  std::vector<KeyStroke> keys_;
  std::size_t next_ = 0;
  bool closed_ = false;
};

// The same steps on the headless PC, with the picture its buffers make at each look.
class LookingHeadless : public HeadlessPc {
 public:
  explicit LookingHeadless(std::vector<Step> steps)
      : HeadlessPc("", kStart), steps_(std::move(steps)) {}
  void waitForEvents() override {
    const int count = static_cast<int>(steps_.size());
    while (keyboard().pending() == 0 && scriptRemaining() == 0 && current_ < count) {
      if (current_ >= 0 && !steps_[static_cast<std::size_t>(current_)].look.empty())
        looks[steps_[static_cast<std::size_t>(current_)].look] = renderScreen(screen(), vga());
      if (++current_ < count) addKeys(steps_[static_cast<std::size_t>(current_)].keys);
    }
    HeadlessPc::waitForEvents();
  }
  std::map<std::string, Image> looks;

 private:
  std::vector<Step> steps_;
  int current_ = -1;
};

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void prepareDirectory(const std::filesystem::path& dir) {
  writeEmptyFilebase(dir, kInitialized);
  std::filesystem::copy_file(std::filesystem::path(BLAX_BINARY_DIR) / "data" / "blax31x.PCX",
                             dir / "blax31x.PCX");
}

TEST_F(OffscreenWindow, AGamePlayedThroughSdlKeysShowsWhatTheHeadlessPcHolds) {
  if (!std::filesystem::exists(factorFilePath())) GTEST_SKIP() << "no factor table built";
  const std::vector<Step> steps = {
      {"", "title"},
      {"Enter 1 2 'Ann' Enter 'Ben' Enter", "main screen"},
      {"F1 B", "balance sheet"},
      {"End F1 F10 x F2 F10 x End x", ""},
      {"F1 F10 x F2 F10 x End x", "after two periods"},
      {"F1 H", "histogram menu"},
      {"1", "profit chart"},
      {"Enter End Esc y y", ""},
  };
  TempDirectory headlessDir, windowDir;
  prepareDirectory(headlessDir.path());
  prepareDirectory(windowDir.path());

  LookingHeadless hp(steps);
  hp.random().script({0});
  int headlessCode = -1;
  {
    Game game(hp.pc(), headlessDir.path());
    headlessCode = game.run();
  }

  WindowDriver driver(steps);
  VirtualClock clock(kStart);
  ScriptedRandom random;
  random.script({0});
  auto window = openTestWindow(720, 540, &clock, &random, true, std::ref(driver));
  int windowCode = -1;
  {
    Game game(window->pc(), windowDir.path());
    windowCode = game.run();
  }
  EXPECT_EQ(headlessCode, 0);
  EXPECT_EQ(windowCode, 0);

  // Graphics sit at 640 x 480 in the middle of the 720 x 540 window; text fills it.
  const std::map<std::string, Rect> views = {
      {"title", {40, 30, 640, 480}},          {"main screen", {0, 0, 720, 540}},
      {"balance sheet", {0, 0, 720, 540}},    {"after two periods", {0, 0, 720, 540}},
      {"histogram menu", {40, 30, 640, 480}}, {"profit chart", {40, 30, 640, 480}},
  };
  ASSERT_EQ(driver.looks.size(), views.size());
  for (const auto& [name, view] : views) {
    ASSERT_TRUE(hp.looks.count(name)) << name;
    EXPECT_TRUE(samePixels(driver.looks[name], inWindow(hp.looks[name], 720, 540, view), name));
  }
  // The saved market is the same, byte for byte.
  for (const char* file : {"BISYSLOG.DAT", "BI0LG.DAT", "BI0DR.DAT", "BI0SD.DAT", "BI0LD.DAT"}) {
    EXPECT_EQ(bytesOf(windowDir.path() / file), bytesOf(headlessDir.path() / file)) << file;
  }
  EXPECT_NE(bytesOf(windowDir.path() / "BI0DR.DAT"), [] {
    TempDirectory fresh;
    writeEmptyFilebase(fresh.path(), kInitialized);
    return bytesOf(fresh.path() / "BI0DR.DAT");
  }());
}

// Every character in many attributes, and a graphics picture in a palette of its own.
void drawTestScreens(Pc& pc, bool graphics) {
  if (!graphics) {
    pc.vga.setMode(Vga::kColourText);
    for (int i = 0; i < TextScreen::kCells; ++i)
      pc.screen.setCell(i, static_cast<std::uint16_t>(((i * 37) & 0x7F) << 8 | (i & 0xFF)));
    pc.screen.setCursorShape(TextScreen::kCursorOff, 0);
    return;
  }
  pc.vga.setMode(Vga::kGraphics640x480x16);
  for (int y = 0; y < Vga::kHeight; ++y)
    for (int x = 0; x < Vga::kWidth; ++x)
      pc.vga.setPixel(x, y, static_cast<std::uint8_t>((x / 3 + y / 5 + (x ^ y)) & 15));
  auto palette = Vga::kStandardPalette;
  palette[3] = {12, 34, 56};
  pc.vga.setPalette(palette);
}

TEST_F(OffscreenWindow, EverySizeShowsEveryPixelWhereItBelongs) {
  struct Case {
    int width, height;
    Rect text, graphics;
  };
  const Case cases[] = {
      {720, 540, {0, 0, 720, 540}, {40, 30, 640, 480}},
      {1440, 1080, {0, 0, 1440, 1080}, {80, 60, 1280, 960}},
      {1000, 700, {140, 80, 720, 540}, {180, 110, 640, 480}},
  };
  for (const Case& c : cases) {
    auto window = openTestWindow(c.width, c.height);
    for (bool graphics : {false, true}) {
      drawTestScreens(window->pc(), graphics);
      window->pc().events.delay(0);
      const Rect view = graphics ? c.graphics : c.text;
      EXPECT_EQ(window->viewX(), view.x);
      EXPECT_EQ(window->viewWidth(), view.width);
      const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) +
                               (graphics ? "-graphics" : "-text");
      EXPECT_TRUE(samePixels(
          fromWindow(window->picture()),
          inWindow(renderScreen(window->pc().screen, window->pc().vga), c.width, c.height, view),
          name));
    }
  }
  // Smaller, a picture would lose pixel columns: the window keeps 720 x 540.
  auto small = openTestWindow(600, 450);
  small->pc().events.delay(0);
  const WindowPicture p = small->picture();
  EXPECT_EQ(p.width, 720);
  EXPECT_EQ(p.height, 540);
}

TEST_F(OffscreenWindow, ResizedAndChangedCellByCell) {
  auto window = openTestWindow(720, 540);
  Pc& pc = window->pc();
  drawTestScreens(pc, false);
  pc.events.delay(0);
  // Small changes are drawn where they are; the rest of the window stays as it was.
  pc.screen.put(40, 12, 'X', 0x4F);
  pc.screen.put(1, 25, 0xC4, 0x1E);
  pc.events.delay(0);
  EXPECT_TRUE(samePixels(fromWindow(window->picture()), expectedWindow(*window), "changed"));
  SDL_SetWindowSize(SDL_GetWindowFromID(window->windowId()), 1500, 1100);
  pc.events.delay(0);
  EXPECT_EQ(window->picture().width, 1500);
  EXPECT_EQ(window->viewWidth(), 1440);
  EXPECT_TRUE(samePixels(fromWindow(window->picture()), expectedWindow(*window), "resized"));
}

TEST_F(OffscreenWindow, KeysAndTheLockStateComeFromSdl) {
  std::vector<std::pair<Uint16, std::vector<KeyStroke>>> script = {
      {KMOD_NUM, {{2, '1'}, {scan::kUp, 0}, {3, '2'}, {scan::kEnter, 13}}},
      {KMOD_NUM | KMOD_CAPS, {{2, '1'}, {scan::kUp, 0}}},
      {KMOD_NONE, {{scan::kDown, 0}}},
  };
  std::size_t part = 0, key = 0;
  auto window = openTestWindow(720, 540, nullptr, nullptr, true, [&](WindowPc& w) {
    while (part < script.size() && key == script[part].second.size()) {
      ++part;
      key = 0;
    }
    if (part == script.size()) throw ScriptExhausted();
    if (key == 0) SDL_SetModState(static_cast<SDL_Keymod>(script[part].first));
    pushKey(*sdlKeyFor(script[part].second[key++]), w.windowId());
  });
  Kit kit(window->pc());
  // With Num Lock alone Up is ignored in an entry field; with Caps Lock too it ends it.
  EditResult entry = kit.editLine(0x07, 10, 1, 0x70, 10, 20, 8, "Number:");
  EXPECT_EQ(entry.text, "12");
  EXPECT_EQ(entry.end, EditEnd::kEnter);
  EXPECT_EQ(kit.readShiftState(), 0x20);
  entry = kit.editLine(0x07, 10, 1, 0x70, 10, 20, 8, "Number:");
  EXPECT_EQ(entry.text, "");
  EXPECT_EQ(entry.end, EditEnd::kUp);
  EXPECT_EQ(kit.readShiftState(), 0x60);
  entry = kit.editLine(0x07, 10, 1, 0x70, 10, 20, 8, "Number:");
  EXPECT_EQ(entry.end, EditEnd::kDown);
  EXPECT_EQ(kit.readShiftState(), 0x00);
  SDL_SetModState(KMOD_NONE);
}

TEST_F(OffscreenWindow, ClosingTheWindowAsksTheGamesOwnQuitQuestion) {
  if (!std::filesystem::exists(factorFilePath())) GTEST_SKIP() << "no factor table built";
  TempDirectory dir;
  prepareDirectory(dir.path());
  WindowDriver driver({
      {"Enter 1 2 'Ann' Enter 'Ben' Enter", ""},
      {"", "", true},  // at the main screen
      {"", "asked at the main screen"},
      {"n F1 H 1", ""},
      {"", "", true},  // under a chart of the histograms: out of them, then the question
      {"", "asked after a chart"},
      {"y", "save question"},
      {"n", ""},
  });
  VirtualClock clock(kStart);
  ScriptedRandom random;
  auto window = openTestWindow(720, 540, &clock, &random, true, std::ref(driver));
  Game game(window->pc(), dir.path());
  EXPECT_EQ(game.run(), 0);
  for (const char* look : {"asked at the main screen", "asked after a chart", "save question"})
    EXPECT_TRUE(samePixels(driver.looks[look], driver.expected[look], look));
  // The question as the user sees it: the message line of the main screen.
  const Image& asked = driver.looks["asked after a chart"];
  const Image& saving = driver.looks["save question"];
  EXPECT_NE(asked.pixels, saving.pixels);
  EXPECT_EQ(window->pc().vga.mode(), Vga::kColourText);
}

TEST_F(OffscreenWindow, ClosingAtTheTitleEndsAsEscDoes) {
  TempDirectory dir;
  prepareDirectory(dir.path());
  WindowDriver driver({{"", "", true}, {"", "exit screen"}, {"x", ""}});
  VirtualClock clock(kStart);
  auto window = openTestWindow(720, 540, &clock, nullptr, true, std::ref(driver));
  Game game(window->pc(), dir.path());
  EXPECT_EQ(game.run(), 0);
  EXPECT_TRUE(samePixels(driver.looks["exit screen"], driver.expected["exit screen"], "exit"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "BILOCK.LCK"));
}

// Waits through the back end until `done` holds or `seconds` have passed.
template <class Done>
bool waitUntil(Pc& pc, double seconds, Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    pc.events.delay(10);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
  }
}

TEST_F(OffscreenWindow, BlinkingCharactersAndTheCursorBlinkInRealTime) {
  auto window = openTestWindow(720, 540, nullptr, nullptr, false);
  Pc& pc = window->pc();
  pc.screen.clear(0x07);
  pc.screen.put(10, 5, 219, 0x8E);  // a yellow block on black, blinking
  pc.screen.setCursor(20, 5);
  pc.screen.setCursorShape(6, 7);
  const int blockX = 9 * 9 + 4, blockY = 4 * 16 * 540 / 400 + 10;
  const int cursorX = 19 * 9 + 4, cursorY = (4 * 16 + 14) * 540 / 400;
  bool blockShown = false, blockHidden = false, cursorShown = false, cursorHidden = false;
  EXPECT_TRUE(waitUntil(pc, 3.0,
                        [&] {
                          const WindowPicture p = window->picture();
                          (p.at(blockX, blockY) == 0xFFFF55 ? blockShown : blockHidden) = true;
                          EXPECT_TRUE(p.at(blockX, blockY) == 0xFFFF55 ||
                                      p.at(blockX, blockY) == 0);
                          (p.at(cursorX, cursorY) == 0xAAAAAA ? cursorShown : cursorHidden) = true;
                          return blockShown && blockHidden && cursorShown && cursorHidden;
                        }))
      << "block shown " << blockShown << " hidden " << blockHidden << ", cursor shown "
      << cursorShown << " hidden " << cursorHidden;
}

TEST_F(OffscreenWindow, TheClockTicksInTheWindow) {
  auto window = openTestWindow(720, 540, nullptr, nullptr, false);
  Kit kit(window->pc());
  kit.hideCursor();
  kit.startClock(71, 24, 0x1A, true);
  EXPECT_EQ(kit.clockText(), "00:00:00");
  EXPECT_TRUE(waitUntil(window->pc(), 3.0, [&] { return kit.clockText() == "00:00:01"; }));
  EXPECT_GE(window->pc().timer.ticks(), 18u);
  window->pc().events.delay(0);
  EXPECT_TRUE(samePixels(fromWindow(window->picture()), expectedWindow(*window), "clock"));
  kit.stopClock();
}

TEST_F(OffscreenWindow, TheToneReachesTheSoundDeviceAsASquareWave) {
  TempDirectory dir;
  const std::string file = (dir.path() / "tone.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  auto window = openTestWindow(720, 540);
  window->pc().speaker.tone(400, 100);
  const auto start = std::chrono::steady_clock::now();
  window->pc().speaker.tone(400, 500);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  window.reset();  // the device closed, the file is whole
  const std::vector<std::uint8_t> bytes = bytesOf(file);
  // The samples of the tones, the silence between and around them left out. The device
  // is opened once and kept: a device opened anew for the second tone would have begun
  // the file again, and the first tone would be missing.
  std::vector<int> samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (const int s = static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8); s != 0)
      samples.push_back(s);
  // 2205 and 11025 samples at 22050 a second of +-6000, 400 periods a second.
  ASSERT_EQ(samples.size(), 2205u + 11025u);
  int rises = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(std::abs(samples[i]), 6000);
    if (i > 2205 && samples[i] > 0 && samples[i - 1] < 0) ++rises;
  }
  EXPECT_EQ(rises, 199);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(OffscreenWindow, WithoutASoundDeviceTheToneIsSilentAndSaysNothing) {
  // A driver SDL does not have stands for a machine without sound.
  setenv("SDL_AUDIODRIVER", "no-such-sound-device", 1);
  auto window = openTestWindow(720, 540);
  ::testing::internal::CaptureStderr();
  window->pc().speaker.tone(400, 500);
  window->pc().speaker.tone(400, 500);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The window goes on as before.
  window->pc().screen.put(1, 1, static_cast<std::uint8_t>('S'), 0x07);
  EXPECT_NO_THROW(window->pc().events.present());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(OffscreenWindow, AltEnterTogglesFullScreenAndTypesNothing) {
  auto window = openTestWindow(720, 540);
  SDL_Window* sdl = SDL_GetWindowFromID(window->windowId());
  const SdlKey altEnter{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, ""};
  pushKey(altEnter, window->windowId());
  window->pc().events.delay(0);
  EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  pushKey(altEnter, window->windowId());
  window->pc().events.delay(0);
  EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_FALSE(window->pc().keyboard.available());
}

}  // namespace
}  // namespace blax::testing
