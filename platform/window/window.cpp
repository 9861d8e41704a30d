#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#ifdef BLAX_WINDOW_X11
#include <X11/Xatom.h>
#endif
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/random.h"
#include "platform/text_screen.h"
#include "platform/timer.h"
#include "platform/vga.h"
#include "platform/window/close_request.h"
#include "platform/window/key_map.h"
#include "platform/window/speaker.h"
#include "platform/window/text_raster.h"
#include "platform/window/view.h"
#include "platform/window/window_icon.h"

namespace blax {
namespace {

using Steady = std::chrono::steady_clock;
using window::kCellHeight;
using window::kCellWidth;
using window::kTextHeight;
using window::kTextWidth;

// Smaller, the picture would lose pixel columns (80 columns of 9 pixels need 720).
constexpr int kMinimumWidth = 720, kMinimumHeight = 540;
// Whole microseconds, 16666; the blink phases and their wake-up times both count in this unit, so
// they agree.
constexpr std::int64_t kFrameUs = 1'000'000 / window::kFramesPerSecond;

bool environmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The desktop video drivers whose displays the environment names, in SDL's own order of
// preference. SDL would otherwise fall back to drivers that take over the console or draw
// nowhere.
std::string desktopDrivers() {
  std::string list;
  if (environmentSet("DISPLAY")) list = "x11";
  if (environmentSet("WAYLAND_DISPLAY")) list += list.empty() ? "wayland" : ",wayland";
  return list;
}

#ifdef BLAX_WINDOW_X11
// The display is gone (its server ended, the connection broke): the program ends as it
// does when its terminal hangs up, with what the journal holds kept for the next start.
extern "C" int onDisplayLost(Display*) {
  raise(SIGHUP);
  _exit(128 + SIGHUP);  // where SIGHUP is ignored
}

extern "C" int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The window that a window manager names as its own on `window`, or 0.
Window supportingWindow(Display* display, Window window, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                         &left, &data) == Success &&
      type == XA_WINDOW && format == 32 && items == 1 && data != nullptr)
    std::memcpy(&found, data, sizeof found);
  if (data != nullptr) XFree(data);
  return found;
}

// Whether a window manager runs on the display: the root names its check window, and that
// window (still there) names itself, as the desktop's conventions have it.
bool windowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  const Window named = supportingWindow(display, DefaultRootWindow(display), check);
  if (named == 0) return false;
  // A manager that has ended may leave the root's property naming a window that is gone.
  XSync(display, False);
  auto* previous = XSetErrorHandler(ignoreXError);
  const bool runs = supportingWindow(display, named, check) == named;
  XSync(display, False);
  XSetErrorHandler(previous);
  return runs;
}
#endif

class WindowBackend final : public WindowPc, public EventPump {
 public:
  explicit WindowBackend(WindowOptions options)
      : options_(std::move(options)),
        ownedPrinters_(options_.printers ? std::move(options_.printers)
                                         : std::make_unique<NoPrinters>()),
        clock_(options_.clock ? *options_.clock : systemClock_),
        clockRandom_(clock_),
        random_(options_.random ? *options_.random : clockRandom_),
        pc_{screen_, keyboard_, timer_, clock_, speaker_, *ownedPrinters_, random_, vga_, *this},
        source_(static_cast<std::size_t>(kTextWidth) * kTextHeight, 0) {
    // If this throws, the destructor does not run, so open() has to shut SDL down itself on each
    // failing path.
    open();
  }
  ~WindowBackend() override { restore(); }

  Pc& pc() override { return pc_; }

  void restore() override {
    if (!open_) return;
    open_ = false;
    speaker_.close();
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    displayFd_ = -1;
#ifdef BLAX_WINDOW_X11
    display_ = nullptr;
#endif
    surface_ = nullptr;
    SDL_Quit();
  }

  WindowPicture picture() override {
    WindowPicture p;
    // Before the first present there is no surface, and the picture comes back as 0 x 0.
    if (!surface_) return p;
    p.width = surface_->w;
    p.height = surface_->h;
    p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    const int bytes = surface_->format->BytesPerPixel;
    for (int y = 0; y < p.height; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) +
                        static_cast<std::ptrdiff_t>(y) * surface_->pitch;
      for (int x = 0; x < p.width; ++x) {
        Uint32 value = 0;
        // Pixels may be narrower than 32 bits. Copying just their own bytes keeps the read inside
        // the row at its last pixel.
        std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * bytes,
                    static_cast<std::size_t>(std::min(bytes, 4)));
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(value, surface_->format, &r, &g, &b);
        p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                 static_cast<std::size_t>(x)] =
            static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
      }
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    return p;
  }
  int viewX() const override { return view_.x; }
  int viewY() const override { return view_.y; }
  int viewWidth() const override { return view_.width; }
  int viewHeight() const override { return view_.height; }
  std::uint32_t windowId() const override { return window_ ? SDL_GetWindowID(window_) : 0; }

  // --- EventPump ---
  void waitForEvents() override {
    for (;;) {
      bool happened = takeEvents();
      happened = deliverTicks() || happened;
      present();
      if (happened) return;
      if (handOverCloseKey()) return;
      if (options_.onIdle) {
        options_.onIdle(*this);
        if (takeEvents() || handOverCloseKey()) return;
      }
      if (waitForDisplay(waitTimeout())) return;
    }
  }

  void pollEvents() override {
    takeEvents();
    deliverTicks();
    // The idle hook is left out while keys are pending or the close key has just been pushed,
    // since the program then has something to read.
    if (!handOverCloseKey() && keyboard_.pending() == 0 && options_.onIdle) {
      options_.onIdle(*this);
      takeEvents();
    }
    // A program that polls in a loop is drawn once a frame, as a monitor would show it.
    const auto now = Steady::now();
    if (now - lastPresent_ >= std::chrono::microseconds(kFrameUs)) present();
  }

  void delay(int ms) override {
    const auto deadline = Steady::now() + std::chrono::milliseconds(ms);
    for (;;) {
      takeEvents();
      deliverTicks();
      present();
      const auto now = Steady::now();
      if (now >= deadline) return;
      int wait =
          static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
      if (const int due = waitTimeout(); due >= 0) wait = std::min(wait, due);
      waitForDisplay(wait);
    }
  }

 private:
  void open() {
    // SDL's own notes (a test's sound driver announces itself) are not the user's business.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");       // Ctrl+C and kill end it as usual
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // a game left waiting lets it dim
    // The window's own surface (shared memory on X11): no graphics driver is loaded for a
    // picture that changes once a second.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!environmentSet("SDL_VIDEODRIVER")) {
      const std::string drivers = desktopDrivers();
      if (drivers.empty())
        throw WindowUnavailable(
            "no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set).");
      SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    window::nameWindowClass();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      const std::string why = SDL_GetError();
      SDL_Quit();
      throw WindowUnavailable("no window can be opened on the display (" + why + ").");
    }
    open_ = true;
    int width = options_.width, height = options_.height;
    if (width <= 0 || height <= 0) {
      SDL_Rect usable{0, 0, 1024, 768};
      SDL_GetDisplayUsableBounds(0, &usable);
      const window::WindowSize size = window::defaultWindowSize(usable.w, usable.h);
      width = size.width;
      height = size.height;
    }
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      const std::string why = SDL_GetError();
      restore();
      throw WindowUnavailable("no window can be opened on the display (" + why + ").");
    }
    window::setWindowIcon(window_);
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    SDL_StartTextInput();
#ifdef BLAX_WINDOW_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
      display_ = info.info.x11.display;
      displayFd_ = ConnectionNumber(display_);
      XSetIOErrorHandler(onDisplayLost);
    }
#endif
    start_ = Steady::now();
    surfaceStale_ = true;
  }

  // --- input ---
  // Takes in every event waiting; true when a keystroke reached the buffer.
  bool takeEvents() {
    bool keys = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      keys = handle(event) || keys;
      ++eventsTaken_;
    }
    return keys;
  }

  // Waits up to timeoutMs (-1: without end) for the display to send something, then takes
  // it in; true when a keystroke reached the buffer. On X11 the wait is on the display's
  // connection itself: SDL's own wait would, for every event that comes during it, send
  // the window a wake-up message over a second connection, which the server may take after
  // the window has been destroyed on the first (a BadWindow error that ends the program).
  bool waitForDisplay(int timeoutMs) {
    if (displayFd_ < 0) {
      SDL_Event event;
      return SDL_WaitEventTimeout(&event, timeoutMs) != 0 && handle(event);
    }
    // Events read in meanwhile (drawing waits for the server's replies) are taken first:
    // the connection would not say they are there.
    const std::uint64_t before = eventsTaken_;
    if (takeEvents()) return true;
    if (eventsTaken_ != before) return false;
    pollfd fd{displayFd_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;  // EINTR too: the caller looks again
    return takeEvents();
  }

  // One event; true when it put a keystroke into the buffer.
  bool handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        close_.request();
        break;
      case SDL_WINDOWEVENT:
        // A resize invalidates the surface SDL handed out; present() must fetch a new one before
        // drawing again.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) surfaceStale_ = true;
        // The pixels are still right but the window lost them, so present() shows the whole
        // surface again even if no cell changed.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed_ = true;
        break;
      case SDL_KEYDOWN:
        // Alt+Enter is kept from the translator, so the program gets no keystroke for it.
        // Auto-repeat is ignored, or holding the keys would flip the mode back and forth.
        if ((event.key.keysym.mod & KMOD_ALT) != 0 &&
            (event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
             event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
          if (event.key.repeat == 0) toggleFullScreen();
          break;
        }
        translator_.keyDown(event.key.keysym, strokes_);
        break;
      case SDL_KEYUP:
        translator_.keyUp(event.key.keysym, strokes_);
        break;
      case SDL_TEXTINPUT:
        translator_.textInput(event.text.text, strokes_);
        break;
      default:
        break;
    }
    // Refreshed after each event, even one that yields no keystroke, because the program can look
    // at the shift state by itself.
    keyboard_.setShiftState(translator_.shiftState(static_cast<std::uint16_t>(SDL_GetModState())));
    const bool any = !strokes_.empty();
    for (const KeyStroke& k : strokes_) keyboard_.push(k);
    // The list is reused between events; left full, its keystrokes would be pushed again.
    strokes_.clear();
    return any;
  }

  bool handOverCloseKey() {
    // Keys typed before the window was closed are read first; the request stays in close_ until
    // the buffer is empty.
    if (keyboard_.pending() > 0) return false;
    const auto key = close_.keyFor(vga_.graphicsMode());
    if (!key) return false;
    keyboard_.push(*key);
    return true;
  }

  void toggleFullScreen() {
    surfaceStale_ = true;
#ifdef BLAX_WINDOW_X11
    // Full screen is the window manager's to give; without one SDL would take the display's
    // size for the window's while the window keeps its own, and draw a cropped picture. The
    // window is then made to cover the display itself, and given its place back after.
    if (coversDisplay_ || (display_ != nullptr && !windowManagerRuns(display_))) {
      if (coversDisplay_) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        coversDisplay_ = false;
        return;
      }
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0)
        return;
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
      coversDisplay_ = true;
      return;
    }
#endif
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  // --- time ---
  std::int64_t elapsedUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start_).count();
  }
  bool deliverTicks() {
    if (options_.stillTime) return false;
    // Ticks due at 1193182 / 65536 a second, about 18.2: one second gives 18. Counting from the
    // start avoids drift, and the 128-bit product avoids overflow, which 64 bits would reach after
    // about 179 days.
    const auto due = static_cast<std::uint64_t>(static_cast<unsigned __int128>(elapsedUs()) *
                                                1193182 / 65536000000ULL);
    bool any = false;
    // Ticks missed during a long pause are delivered one by one, so the count catches up with the
    // clock.
    while (timer_.ticks() < due) {
      timer_.tick();
      any = true;
    }
    // Without a handler the ticks are still counted, but they do not end a wait.
    return any && timer_.installed();
  }
  int msUntil(std::int64_t us) const {
    const std::int64_t left = us - elapsedUs();
    // Rounded up so that the moment has passed on waking; 1 us left gives 1 ms, where 0 would
    // spin.
    return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
  }
  // How long a wait may last before a tick or a blink is due; -1 for as long as it takes.
  int waitTimeout() const {
    if (options_.stillTime) return -1;
    int timeout = -1;
    if (timer_.installed()) {
      // Ticks the clock says show nothing are not woken for.
      const std::uint64_t next = timer_.nextBusyTick();
      // The inverse of the sum in deliverTicks, rounded up to the first microsecond at which the
      // tick is due: tick 1 falls at 54926 us.
      timeout = msUntil(static_cast<std::int64_t>(
          (static_cast<unsigned __int128>(next) * 65536000000ULL + 1193181) / 1193182));
    }
    if (!vga_.graphicsMode() && (blinkingCells_ > 0 || cursorOn_)) {
      // The cursor's 8 frames divide the characters' 16, so waking for the cursor serves both.
      const int step = cursorOn_ ? window::kCursorBlinkFrames : window::kBlinkFrames;
      const std::int64_t frame = elapsedUs() / kFrameUs;
      // The next multiple of step: at frame 10 with step 8 it is frame 16, or 266656 us.
      const int blink = msUntil((frame / step + 1) * step * kFrameUs);
      timeout = timeout < 0 ? blink : std::min(timeout, blink);
    }
    return timeout;
  }
  // The phases of the character blink and of the cursor blink: true while shown.
  bool blinkPhase(int halfPeriodFrames) const {
    if (options_.stillTime) return true;
    // With a half period of 8, frames 0 to 7 are shown, 8 to 15 hidden, and so on.
    return (elapsedUs() / kFrameUs / halfPeriodFrames) % 2 == 0;
  }

  // --- output ---
  void present() override {
    if (!window_) return;
    lastPresent_ = Steady::now();
    if (surfaceStale_) {
      surface_ = SDL_GetWindowSurface(window_);
      surfaceStale_ = false;
      fullRedraw_ = true;
      if (canvas_) SDL_FreeSurface(canvas_);
      canvas_ = nullptr;
      // scale writes four bytes a pixel, so a window of another depth is drawn through a 32-bit
      // canvas that is blitted over afterwards.
      if (surface_ && surface_->format->BytesPerPixel != 4)
        canvas_ =
            SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_RGB888);
    }
    if (!surface_) return;
    target_ = canvas_ ? canvas_ : surface_;
    const bool graphics = vga_.graphicsMode();
    const int sourceWidth = graphics ? Vga::kWidth : kTextWidth;
    const int sourceHeight = graphics ? Vga::kHeight : kTextHeight;
    const window::ViewRect view = window::viewRect(target_->w, target_->h, sourceWidth);
    // scale relies on columns_ and rows_ matching view_, so they are rebuilt together, and the old
    // picture is cleared by a full redraw.
    if (view != view_ || graphics != shownGraphics_ || sourceHeight != sourceHeight_) {
      view_ = view;
      sourceWidth_ = sourceWidth;
      sourceHeight_ = sourceHeight;
      columns_ = window::nearestMap(view.width, sourceWidth);
      rows_ = window::nearestMap(view.height, sourceHeight);
      shownGraphics_ = graphics;
      fullRedraw_ = true;
    }
    rects_.clear();
    if (SDL_MUSTLOCK(target_)) SDL_LockSurface(target_);
    if (fullRedraw_) {
      // Zero is black, which also paints the borders around the picture.
      std::memset(target_->pixels, 0, static_cast<std::size_t>(target_->pitch) * target_->h);
      // This one rectangle covers everything, so on a full redraw scale is told not to add its
      // own.
      rects_.push_back({0, 0, target_->w, target_->h});
    }
    if (graphics)
      presentGraphics();
    else
      presentText();
    if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
    fullRedraw_ = false;
    // Nothing changed and nothing was uncovered, so the window is left alone.
    if (rects_.empty() && !exposed_) return;
    if (canvas_) {
      for (SDL_Rect r : rects_) {
        SDL_Rect to = r;
        SDL_BlitSurface(canvas_, &r, surface_, &to);
      }
    }
    // An uncovered window needs all its pixels again, not just the changed rectangles.
    if (rects_.empty() || exposed_)
      SDL_UpdateWindowSurface(window_);
    else
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    exposed_ = false;
  }

  // Converts the 16 colours to pixel values in the target's format; it has to run before scale,
  // which looks them up in colours_.
  void mapPalette(const std::array<Rgb, 16>& palette) {
    for (std::size_t i = 0; i < 16; ++i)
      colours_[i] = SDL_MapRGB(target_->format, palette[i].r, palette[i].g, palette[i].b);
  }

  void presentGraphics() {
    // The generation number stands for the whole frame: when it moves, the full picture is scaled
    // again, with no search for the changed part.
    if (!fullRedraw_ && vga_.generation() == shownVga_) return;
    shownVga_ = vga_.generation();
    mapPalette(vga_.palette());
    scale(vga_.frame().data(), 0, 0, Vga::kWidth, Vga::kHeight, !fullRedraw_);
    // Changes to the text screen made meanwhile are drawn when text mode returns.
    textValid_ = false;
  }

  void presentText() {
    const bool blinkShown = blinkPhase(window::kBlinkFrames);
    const bool cursorPhase = blinkPhase(window::kCursorBlinkFrames);
    const auto rows = window::cursorRows(screen_.cursorStart(), screen_.cursorEnd());
    // Leaves the blink phase out on purpose: waitTimeout reads cursorOn_ and must also wake to
    // bring a hidden cursor back.
    cursorOn_ = screen_.cursorVisible() && rows &&
                TextScreen::insideXY(screen_.cursorX(), screen_.cursorY());
    // In the hidden phase the index is -1, so a blink looks like a cursor move and redraws its
    // cell by the same path.
    const int cursorIndex =
        cursorOn_ && cursorPhase ? TextScreen::indexOf(screen_.cursorX(), screen_.cursorY()) : -1;
    const bool cursorMoved = cursorIndex != shownCursor_ || rows != shownCursorRows_;
    const bool all = fullRedraw_ || !textValid_;
    // The usual way out: same text, same cursor, and either the same blink phase or no blinking
    // cells.
    if (!all && !cursorMoved && screen_.generation() == shownGeneration_ &&
        (blinkShown == shownBlink_ || blinkingCells_ == 0))
      return;
    mapPalette(Vga::kStandardPalette);
    int blinking = 0;
    for (int row = 0; row < TextScreen::kRows; ++row) {
      // An empty span, last below first, until a cell in this row turns out dirty.
      int first = TextScreen::kColumns, last = -1;
      for (int column = 0; column < TextScreen::kColumns; ++column) {
        const int i = row * TextScreen::kColumns + column;
        const std::uint16_t cell = screen_.cell(i);
        const bool blinks = (cell & 0x8000) != 0;
        blinking += blinks ? 1 : 0;
        // Both the cursor's new cell and its old one are redrawn, the old one to remove the cursor
        // from it.
        const bool dirty = all || cell != shownCells_[static_cast<std::size_t>(i)] ||
                           (blinks && blinkShown != shownBlink_) ||
                           (cursorMoved && (i == cursorIndex || i == shownCursor_));
        if (!dirty) continue;
        window::drawCell(source_, i, cell, blinkShown,
                         i == cursorIndex ? rows : std::optional<window::CursorRows>());
        shownCells_[static_cast<std::size_t>(i)] = cell;
        first = std::min(first, column);
        last = std::max(last, column);
      }
      // One strip runs from the first to the last dirty cell. Unchanged cells between them come
      // out right because source_ holds the complete text screen.
      if (last >= 0 && !all)
        scale(source_.data(), first * kCellWidth, row * kCellHeight, (last + 1) * kCellWidth,
              (row + 1) * kCellHeight, true);
    }
    if (all) scale(source_.data(), 0, 0, kTextWidth, kTextHeight, false);
    // These are stored only after drawing, as the dirty tests above compare against the values of
    // the previous picture.
    blinkingCells_ = blinking;
    shownBlink_ = blinkShown;
    shownCursor_ = cursorIndex;
    shownCursorRows_ = rows;
    shownGeneration_ = screen_.generation();
    textValid_ = true;
  }

  // Draws the source pixels [x0, x1) x [y0, y1) where the view shows them.
  void scale(const std::uint8_t* source, int x0, int y0, int x1, int y1, bool addRect) {
    if (view_.width <= 0 || view_.height <= 0) return;
    // The ends are half-open and rounded alike, so neighbouring strips meet without gap or
    // overlap: in a 1440-wide view, source columns 9 to 18 become pixels 18 to 36.
    const int ox0 = window::firstShowing(x0, view_.width, sourceWidth_);
    const int ox1 = window::firstShowing(x1, view_.width, sourceWidth_);
    const int oy0 = window::firstShowing(y0, view_.height, sourceHeight_);
    const int oy1 = window::firstShowing(y1, view_.height, sourceHeight_);
    // In a view smaller than the source, a thin range may have no pixel of its own.
    if (ox0 >= ox1 || oy0 >= oy1) return;
    auto* pixels = static_cast<std::uint8_t*>(target_->pixels);
    const std::size_t span = static_cast<std::size_t>(ox1 - ox0) * 4;
    const std::uint8_t* previous = nullptr;
    int previousSource = -1;
    for (int oy = oy0; oy < oy1; ++oy) {
      // The pitch counts bytes and may exceed the visible width, so rows are stepped in bytes
      // before the cast to pixels.
      auto* out = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(view_.y + oy) *
                                                         target_->pitch) +
                  view_.x + ox0;
      const int sy = rows_[static_cast<std::size_t>(oy)];
      // Rows that show the same source row are copied from the one just drawn; at double height
      // that is every second row.
      if (sy == previousSource) {
        std::memcpy(out, previous, span);
        continue;
      }
      const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(sy) * sourceWidth_;
      for (int ox = ox0; ox < ox1; ++ox)
        out[ox - ox0] = colours_[in[columns_[static_cast<std::size_t>(ox)]] & 15];
      previous = reinterpret_cast<const std::uint8_t*>(out);
      previousSource = sy;
    }
    if (addRect) rects_.push_back({view_.x + ox0, view_.y + oy0, ox1 - ox0, oy1 - oy0});
  }

  WindowOptions options_;
  std::unique_ptr<PrinterPorts> ownedPrinters_;
  TextScreen screen_;
  // The members above and below are built in this order. pc_ comes after the devices it refers to,
  // and clock_ after the systemClock_ it may be bound to.
  Keyboard keyboard_{*this};
  Timer timer_;
  SystemClock systemClock_;
  Clock& clock_;
  ClockRandom clockRandom_;
  Random& random_;
  window::WindowSpeaker speaker_{*this};
  Vga vga_;
  Pc pc_;

  bool open_ = false;
  SDL_Window* window_ = nullptr;
  int displayFd_ = -1;  // the X11 display's connection
#ifdef BLAX_WINDOW_X11
  Display* display_ = nullptr;
#endif
  bool coversDisplay_ = false;  // made as large as the display, there being no window manager
  SDL_Rect windowed_{};         // where the window was before
  std::uint64_t eventsTaken_ = 0;
  SDL_Surface* surface_ = nullptr;  // the window's
  SDL_Surface* canvas_ = nullptr;   // drawn into when the window's is not 32-bit
  // Either canvas_ or surface_, chosen at each present; it owns nothing.
  SDL_Surface* target_ = nullptr;
  Steady::time_point start_, lastPresent_;
  KeyTranslator translator_;
  std::vector<KeyStroke> strokes_;
  window::CloseRequest close_;

  bool surfaceStale_ = true, fullRedraw_ = true, exposed_ = false;
  window::ViewRect view_;
  int sourceWidth_ = kTextWidth, sourceHeight_ = kTextHeight;
  // For each pixel of the view, the source column and row it shows.
  std::vector<int> columns_, rows_;
  std::vector<SDL_Rect> rects_;
  std::array<Uint32, 16> colours_{};
  bool shownGraphics_ = false;
  std::uint64_t shownVga_ = 0;

  std::vector<std::uint8_t> source_;  // the text screen as 720 x 400 colour numbers
  // The cell values last drawn into source_; they mean nothing while textValid_ is false.
  std::array<std::uint16_t, TextScreen::kCells> shownCells_{};
  bool textValid_ = false, shownBlink_ = true, cursorOn_ = false;
  // shownCursor_ is -1 when no cursor was drawn. blinkingCells_ is the count from the last text
  // drawing and decides whether waits wake for blinking.
  int shownCursor_ = -1, blinkingCells_ = 0;
  std::optional<window::CursorRows> shownCursorRows_;
  std::uint64_t shownGeneration_ = 0;
};

}  // namespace

// Construction opens the window, so WindowUnavailable passes straight through to the caller.
std::unique_ptr<WindowPc> openSdlWindow(WindowOptions options) {
  return std::make_unique<WindowBackend>(std::move(options));
}

}  // namespace blax
