#include "platform/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "platform/terminal/colours.h"
#include "platform/terminal/graphics_view.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/sound_tone.h"
#include "platform/terminal/terminal_query.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/text_renderer.h"
#include "platform/text_screen.h"
#include "platform/timer.h"
#include "platform/vga.h"
#include "records/fatal_error.h"

namespace blax {
namespace {

// What a signal handler needs to give the terminal back. Signal handlers can reach nothing
// else, so this one object is process-wide; it is filled before the handlers are installed
// and only read by them.
struct EmergencyRestore {
  char sequence[512] = {};
  std::size_t length = 0;
  termios saved{};
  bool haveSaved = false;
  volatile sig_atomic_t armed = 0;
  // Set when the program continues after a stop (Ctrl+Z): the screen must be drawn anew.
  volatile sig_atomic_t continued = 0;
};
EmergencyRestore emergency;

void emergencyRestore() {
  if (!emergency.armed) return;
  emergency.armed = 0;
  std::size_t done = 0;
  while (done < emergency.length) {
    const ssize_t n = ::write(STDOUT_FILENO, emergency.sequence + done, emergency.length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (emergency.haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &emergency.saved);
}

extern "C" void onTerminate(int sig) {
  emergencyRestore();
  _exit(128 + sig);
}

extern "C" void onCrash(int sig) {
  emergencyRestore();
  signal(sig, SIG_DFL);
  raise(sig);
}

extern "C" void onContinue(int) { emergency.continued = 1; }

// SIGQUIT too: in raw mode no key sends it, but `kill -QUIT` still may, and its default
// would leave the terminal in raw mode on the alternate screen.
constexpr int kTerminateSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

class TerminalSpeaker : public Speaker {
 public:
  // The system's sound where there is one; a terminal has no tone generator of its own, so
  // the bell stands in for the tone elsewhere.
  void tone(int hz, int ms) override {
    if (!playSoundTone(hz, ms)) beep();
  }
  void bell() override { beep(); }
};

using Steady = std::chrono::steady_clock;

// How long the terminal may take to say what it can show. Practically every terminal
// answers at once; one that does not costs this much before the first screen.
constexpr int kQueryTimeoutMs = 200;
// A resize is drawn once no other has come for this long.
constexpr std::chrono::milliseconds kResizeSettle{100};

class TerminalBackend final : public TerminalPc, public EventPump {
 public:
  explicit TerminalBackend(std::unique_ptr<PrinterPorts> printers)
      : ownedPrinters_(printers ? std::move(printers) : std::make_unique<NoPrinters>()),
        pc_{screen_, keyboard_, timer_, clock_, speaker_, *ownedPrinters_, random_, vga_, *this} {
    open();
  }
  ~TerminalBackend() override { restore(); }

  Pc& pc() override { return pc_; }

  void restore() override {
    if (!open_) return;
    open_ = false;
    leavePicture();
    emergency.armed = 0;
    // The renderer's colours are unknown to ncurses, which would leave them set for the shell.
    resetAttributes();
    endwin();
    delscreen(terminal_);
    terminal_ = nullptr;
    if (emergency.haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &emergency.saved);
    for (auto& [sig, old] : previousHandlers_) sigaction(sig, &old, nullptr);
    previousHandlers_.clear();
  }

  void waitForEvents() override {
    for (;;) {
      present();
      if (pump()) return;
      waitForInput(waitLimit(-1));
      if (pump()) return;
    }
  }

  void pollEvents() override {
    waitForInput(0);
    takeInput();
    deliverTicks();
    present();
  }

  void delay(int ms) override {
    const auto deadline = Steady::now() + std::chrono::milliseconds(ms);
    for (;;) {
      present();
      takeInput();
      deliverTicks();
      const auto now = Steady::now();
      if (now >= deadline) return;
      waitForInput(waitLimit(
          static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count())));
    }
  }

 private:
  void open() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
      throw FatalError(ENOTTY, "BLAX needs a terminal (standard input and output are not one)");
    // Wide characters need a UTF-8 character type; numbers keep the C conventions.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    emergency.haveSaved = tcgetattr(STDIN_FILENO, &emergency.saved) == 0;
    set_escdelay(25);
    const std::string type = terminalType();
    terminal_ = newterm(type.c_str(), stdout, stdin);
    if (terminal_ == nullptr)
      throw FatalError(ENOTTY, "the terminal type " + type + " cannot be used (check TERM)");
    open_ = true;
    set_escdelay(25);  // an ESCDELAY in the environment would otherwise win
    // Raw: Ctrl+C, Ctrl+\, Ctrl+Z, Ctrl+S and Ctrl+Q are keys like any other (a letter with
    // Ctrl held is that letter's command), not signals or flow control.
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    curs_set(0);

    colours_ = 0;
    if (has_colors()) {
      start_color();
      colours_ = COLORS;
    }
    if (colours_ < 8) {
      screen_.setMonochromeAdapter(true);
      vga_.setMode(Vga::kMonoText);
      screen_.setCursorShape(11, 12);
    }

    choosePictures();

    const std::string sequence =
        std::string(pictureRemoval(pictureMode_)) + terminalRestoreSequence();
    emergency.length = std::min(sequence.size(), sizeof emergency.sequence);
    std::memcpy(emergency.sequence, sequence.data(), emergency.length);
    emergency.armed = 1;
    for (int sig : kTerminateSignals) installHandler(sig, onTerminate, 0);
    for (int sig : kCrashSignals) installHandler(sig, onCrash, SA_NODEFER);
    installHandler(SIGCONT, onContinue, 0);

    codes_ = terminalCodes();
    renderer_ = std::make_unique<TextRenderer>(codes_);
    renderer_->setTerminalSize(COLS, LINES);
    for (int a = 0; a < 256; ++a) styles_[a] = styleFor(static_cast<std::uint8_t>(a), colours_);
    vga_.setGraphicsAvailable(graphicsViewAvailable(graphicsTarget()));
    start_ = Steady::now();
    // ncurses' first refresh clears the terminal; done now, before the renderer paints, it
    // cannot come later from a key read and wipe what the renderer drew.
    refresh();
    fullRedraw_ = true;
  }

  // TERM's description, or a close one where this machine has none (said once, on the
  // normal screen, where it is still to be read after the game).
  static std::string terminalType() {
    const char* env = std::getenv("TERM");
    const std::string term = env ? env : "";
    for (const std::string& type : terminalTypesFor(term)) {
      if (!terminalTypeKnown(type)) continue;
      if (type != term)
        std::fprintf(stderr, "TERM=%s is not known on this machine; using %s.\n", term.c_str(),
                     type.c_str());
      return type;
    }
    if (term.empty() || term == "dumb")
      throw FatalError(ENOTTY, "BLAX needs a terminal that can move its cursor (check TERM)");
    throw FatalError(ENOTTY,
                     "the terminal type " + term + " is unknown, and so is every close one");
  }

  // How pictures are shown; the terminal is asked only when the setting leaves the choice
  // to it (the Linux console, which has no pictures, is not: it would print the query).
  void choosePictures() {
    const std::string_view setting = pictureSetting();
    const bool multiplexer = insideMultiplexer();
    TerminalAnswers answers;
    PictureMode known = PictureMode::Symbols;
    const char* term = termname();
    if (pictureModeNeedsAnswers(setting, multiplexer) &&
        !std::string_view(term ? term : "").starts_with("linux")) {
      std::string typed;
      answers = askTerminal(STDIN_FILENO, STDOUT_FILENO, kQueryTimeoutMs, typed);
      for (char c : typed)
        if (auto k = decodeTerminalKey(false, static_cast<unsigned char>(c), false))
          keyboard_.push(*k);
      known = pictureModeFromDatabase();
    }
    pictureMode_ = choosePictureMode(setting, multiplexer, answers, known);
  }

  void installHandler(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    struct sigaction old {};
    if (sigaction(sig, &action, &old) == 0) previousHandlers_.emplace_back(sig, old);
  }

  // Input and ticks both, whichever came; true when either did.
  bool pump() {
    const bool keys = takeInput();
    const bool ticks = deliverTicks();
    return keys || ticks;
  }

  // --- time ---
  std::uint64_t ticksDue() const {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start_).count();
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(us) * 1193182 /
                                      65536000000ULL);
  }
  bool deliverTicks() {
    const std::uint64_t due = ticksDue();
    bool any = false;
    while (timer_.ticks() < due) {
      timer_.tick();
      any = true;
    }
    return any && timer_.installed();
  }
  // Until the next tick that can change the screen: ticks the timer's handler says are
  // quiet are not woken for, but delivered together when the next busy one is due.
  int msUntilNextTick() const {
    const std::uint64_t next = timer_.nextBusyTick();
    const auto at =
        start_ + std::chrono::microseconds(static_cast<std::int64_t>(
                     (static_cast<unsigned __int128>(next) * 65536000000ULL + 1193181) / 1193182));
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - Steady::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
  }

  // How long a wait may last (-1: without end) before the timer or a settling resize needs
  // the back end again.
  int waitLimit(int ms) const {
    auto limit = [&ms](int other) { ms = ms < 0 ? other : std::min(ms, other); };
    if (timer_.installed()) limit(msUntilNextTick());
    if (resizing_) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(resizedAt_ + kResizeSettle - Steady::now())
              .count();
      limit(left < 0 ? 0 : static_cast<int>(left));
    }
    return ms;
  }

  // --- input ---
  void waitForInput(int timeoutMs) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    // EINTR (a resize, a signal) just ends the wait early; then ncurses is asked too.
    const int ready = poll(&fd, 1, timeoutMs);
    inputPending_ = ready != 0;
    if (ready > 0 && inputEnded(fd.revents)) hangUp();
  }

  // The terminal has gone away without a hangup signal reaching this process (it is not
  // the terminal's session leader, as under runuser or su): poll says so, or says there
  // is input where a read finds none, twice over (once could be a key another process
  // took).
  static bool inputEnded(short revents) {
    for (int look = 0;; ++look) {
      if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
      int waiting = 0;
      if ((revents & POLLIN) == 0 || ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting > 0)
        return false;
      if (look == 1) return true;
      pollfd again{STDIN_FILENO, POLLIN, 0};
      if (poll(&again, 1, 0) != 1) return false;
      revents = again.revents;
    }
  }

  // Ends the program as the hangup signal does: the terminal given back as far as it still
  // can be, the journal keeping what it holds for the next start.
  [[noreturn]] static void hangUp() {
    raise(SIGHUP);
    _exit(128 + SIGHUP);  // where SIGHUP is ignored
  }

  // Reads everything the terminal has sent; true when a keystroke reached the buffer.
  bool takeInput() {
    if (!inputPending_) return false;
    inputPending_ = false;
    bool any = false;
    for (;;) {
      wint_t code = 0;
      const int type = get_wch(&code);
      if (type == ERR) break;
      if (type == KEY_CODE_YES && code == KEY_RESIZE) {
        // A window being dragged sends dozens of these a second: drawn once they settle.
        resizing_ = true;
        resizedAt_ = Steady::now();
        // ncurses would otherwise repaint its own (blank) copy at the next key read.
        untouchwin(stdscr);
        continue;
      }
      if (type == KEY_CODE_YES) code = static_cast<wint_t>(plainKeyCode(static_cast<int>(code)));
      bool alt = false;
      if (type == OK && code == 27) {
        wint_t next = 0;
        const int nextType = get_wch(&next);
        if (nextType == OK && skipLateAnswer(next)) continue;
        if (nextType != ERR) {
          alt = true;
          if (nextType == KEY_CODE_YES)
            next = static_cast<wint_t>(plainKeyCode(static_cast<int>(next)));
          if (auto k = decodeTerminalKey(nextType == KEY_CODE_YES, static_cast<int>(next), true)) {
            keyboard_.push(*k);
            any = true;
          }
          continue;
        }
      }
      if (auto k = decodeTerminalKey(type == KEY_CODE_YES, static_cast<int>(code), alt)) {
        keyboard_.push(*k);
        any = true;
      }
    }
    return any;
  }

  // An answer to the start-up query that came after its time-out: "Esc [ ? ... c" (device
  // attributes) or "Esc _ ... Esc \" (kitty), of which `next` is the second character. No
  // key sends either. True when it was one and has been read to its end.
  bool skipLateAnswer(wint_t next) {
    wint_t c = 0;
    if (next == '[') {
      if (get_wch(&c) != OK) return false;
      if (c != '?') {
        unget_wch(c);
        return false;
      }
      while (get_wch(&c) == OK && !(c >= 0x40 && c <= 0x7E)) {
      }
      return true;
    }
    if (next != '_') return false;
    for (wint_t previous = 0; get_wch(&c) == OK; previous = c)
      if (previous == 27 && c == '\\') break;
    return true;
  }

  // Cursor keys with Shift, Ctrl or Alt held come as extended key codes ("kUP5" and the
  // like); they act as the plain keys.
  static int plainKeyCode(int code) {
    if (code <= KEY_MAX) return code;
    const char* name = keyname(code);
    if (name == nullptr) return code;
    static constexpr std::pair<std::string_view, int> kPlain[] = {
        {"kUP", KEY_UP},    {"kDN", KEY_DOWN}, {"kLFT", KEY_LEFT},  {"kRIT", KEY_RIGHT},
        {"kHOM", KEY_HOME}, {"kEND", KEY_END}, {"kPRV", KEY_PPAGE}, {"kNXT", KEY_NPAGE},
        {"kDC", KEY_DC},    {"kIC", KEY_IC},
    };
    const std::string_view n(name);
    for (auto [prefix, plain] : kPlain)
      if (n.substr(0, prefix.size()) == prefix && n.size() <= prefix.size() + 1) return plain;
    return code;
  }

  // --- output ---
  GraphicsTarget graphicsTarget() {
    GraphicsTarget t;
    t.mode = pictureMode_;
    t.columns = COLS;
    t.rows = LINES;
    t.colours = colours_;
    t.outputFd = STDOUT_FILENO;
    t.nearestColour = [this](Rgb rgb) { return nearestTerminalColour(rgb, colours_); };
    return t;
  }

  void writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the terminal is gone; nothing sensible is left to do
      done += static_cast<std::size_t>(n);
    }
  }

  // Normal attributes, and the cursor where ncurses believes it is (it moves relative to
  // that).
  void resetAttributes() {
    int row = 0, column = 0;
    getyx(curscr, row, column);
    writeAll(codes_.reset + codes_.moveTo(row, column));
  }

  // A notice on a blank screen, wrapped to the width there is, from (column, row).
  std::vector<TerminalCell> noticeCells(const std::u32string& notice, int column, int row) const {
    std::vector<TerminalCell> cells(static_cast<std::size_t>(COLS) * LINES);
    const int width = std::max(1, COLS - column);
    for (std::size_t i = 0; i < notice.size(); ++i) {
      const int y = row + static_cast<int>(i) / width, x = column + static_cast<int>(i) % width;
      if (y < LINES) cells[static_cast<std::size_t>(y) * COLS + x].glyph = notice[i];
    }
    return cells;
  }

  void showCells(const std::vector<TerminalCell>& cells, bool full,
                 std::optional<std::pair<int, int>> cursor = std::nullopt) {
    if (renderer_->columns() != COLS || renderer_->rows() != LINES) {
      renderer_->setTerminalSize(COLS, LINES);
      full = true;
    }
    writeAll(renderer_->update(cells, full, cursor));
  }

  void present() override {
    if (emergency.continued) {
      emergency.continued = 0;
      fullRedraw_ = true;
    }
    if (resizing_) {
      if (Steady::now() - resizedAt_ < kResizeSettle) return;
      resizing_ = false;
      fullRedraw_ = true;
    }
    const bool tooSmall = COLS < TextScreen::kColumns || LINES < TextScreen::kRows;
    if (tooSmall) {
      if (!smallShown_ || fullRedraw_) {
        leavePicture();
        setCursor(false);
        showCells(
            noticeCells(U"Please enlarge the terminal to at least 80 \u00d7 25 characters (it "
                        U"is now " +
                            toU32(std::to_string(COLS)) + U" \u00d7 " +
                            toU32(std::to_string(LINES)) + U").",
                        0, 0),
            fullRedraw_);
      }
      smallShown_ = true;
      fullRedraw_ = false;
      return;
    }
    if (smallShown_) {
      smallShown_ = false;
      fullRedraw_ = true;
    }
    if (vga_.graphicsMode()) {
      if (inGraphics_ && !fullRedraw_ && vga_.generation() == shownVga_) return;
      setCursor(false);
      showPicture(!inGraphics_ || fullRedraw_);
      inGraphics_ = true;
      fullRedraw_ = false;
      shownVga_ = vga_.generation();
      return;
    }
    if (inGraphics_) {
      inGraphics_ = false;
      if (leavePicture()) fullRedraw_ = true;
    }
    if (!fullRedraw_ && screen_.generation() == shownScreen_) return;
    const bool cursor =
        screen_.cursorVisible() && TextScreen::insideXY(screen_.cursorX(), screen_.cursorY());
    showCells(pcScreenCells(screen_.cells(), styles_, COLS, LINES), fullRedraw_,
              cursor ? std::optional(std::pair(screen_.cursorX() - 1, screen_.cursorY() - 1))
                     : std::nullopt);
    setCursor(cursor);
    fullRedraw_ = false;
    shownScreen_ = screen_.generation();
  }

  // The frame buffer as the picture mode shows it: block symbols through the renderer, or a
  // sixel or kitty picture on the cleared screen (the symbols where it cannot be made).
  void showPicture(bool entering) {
    const GraphicsTarget target = graphicsTarget();
    if (target.mode == PictureMode::Sixel || target.mode == PictureMode::Kitty) {
      showCells(std::vector<TerminalCell>(static_cast<std::size_t>(COLS) * LINES), true);
      if (showImage(vga_, target)) {
        renderer_->forgetTerminalState();
        pictureOutsideCells_ = true;
        return;
      }
    }
    std::vector<TerminalCell> cells = symbolCells(vga_, target);
    if (cells.empty()) cells = noticeCells(U"Graphics cannot be shown on this terminal.", 20, 12);
    showCells(cells, entering && pictureOutsideCells_);
  }

  // A sixel or kitty picture is removed (true: the text must be painted whole again).
  bool leavePicture() {
    if (!pictureOutsideCells_) return false;
    leaveGraphics(graphicsTarget());
    pictureOutsideCells_ = false;
    return true;
  }

  static std::u32string toU32(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

  void setCursor(bool visible) {
    if (visible == cursorShown_) return;
    curs_set(visible ? 1 : 0);
    cursorShown_ = visible;
  }

  std::unique_ptr<PrinterPorts> ownedPrinters_;
  TextScreen screen_;
  Keyboard keyboard_{*this};
  Timer timer_;
  SystemClock clock_;
  TerminalSpeaker speaker_;
  ClockRandom random_{clock_};
  Vga vga_;
  Pc pc_;

  SCREEN* terminal_ = nullptr;
  bool open_ = false;
  int colours_ = 0;
  PictureMode pictureMode_ = PictureMode::Symbols;
  Steady::time_point start_;
  TerminalCodes codes_;
  std::unique_ptr<TextRenderer> renderer_;
  std::array<CellStyle, 256> styles_;
  std::vector<std::pair<int, struct sigaction>> previousHandlers_;
  std::uint64_t shownScreen_ = 0, shownVga_ = 0;
  bool inputPending_ = true;  // ask ncurses for input (poll said so, or ncurses may hold some)
  bool fullRedraw_ = true, smallShown_ = false, inGraphics_ = false, cursorShown_ = false;
  bool resizing_ = false;
  bool pictureOutsideCells_ = false;  // a sixel or kitty picture is on the terminal
  Steady::time_point resizedAt_;
};

}  // namespace

std::unique_ptr<TerminalPc> openTerminal(std::unique_ptr<PrinterPorts> printers) {
  return std::make_unique<TerminalBackend>(std::move(printers));
}

}  // namespace blax
