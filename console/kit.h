#pragma once
// The screen kit: the program's own layer over the PC text screen and keyboard. Direct cell
// writes, boxes and shadows, the message line, the yes/no question, the line editor and its
// number readers, the report header, the return legend, the cursor and the on-screen clock;
// plus the ordinary positioned text output the screens use.
//
// Positions are 1-based (column 1..80, row 1..25); attributes are PC text attribute bytes
// (background * 16 + foreground, + 128 blinking); characters are code page 437 bytes.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "console/session_view.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/text_screen.h"

namespace blax {

// The two key labels the saved-games summary and the return legend show.
inline constexpr std::string_view kEndLabel = " END ";
inline constexpr std::string_view kEscLabel = " ESC ";

// Code page 437 characters the screens use by name.
namespace cp437 {
inline constexpr std::uint8_t kArrowDown = 25;
inline constexpr std::uint8_t kCheckMark = 251;
inline constexpr std::uint8_t kLightShade = 176, kMediumShade = 177, kDarkShade = 178;
inline constexpr std::uint8_t kFullBlock = 219;
}  // namespace cp437

// The help key. It is a character, not a scan code: '/' shares its key and means nothing.
inline bool isHelpKey(const KeyStroke& key) { return key.ch == '?'; }

// Called where the help key is pressed; it shows its page and returns to the same screen.
using HelpHook = std::function<void()>;

// How a screen was left: back to the screen that opened it (End), or with Esc, which asks to
// end the session (the command loop then asks " Quit (Y/N) ?").
enum class ScreenExit { kBack, kQuit };

// The key that ended a line entry; kKey for one of the caller's own keys (EditOptions).
enum class EditEnd { kEnter, kEsc, kUp, kDown, kEnd, kKey };

// What the line editor hands back: the text typed (empty unless the entry ended with
// Enter or kKey) and how the entry was left. A field of width 1 ends as with Enter on the
// first character typed.
struct EditResult {
  std::string text;
  EditEnd end = EditEnd::kEnter;
  std::uint8_t key = 0;  // kKey: its scan code
};

// What a caller may add to a line entry.
struct EditOptions {
  // Keys (scan codes) that end the entry with EditEnd::kKey, keeping the text typed so far,
  // so that the caller can open a screen of its own and resume the entry afterwards.
  std::span<const std::uint8_t> endKeys;
  // The entry starts with this text already typed (as far as the field holds it).
  std::string_view resumeText;
  // Called for the help key instead of typing it; the entry then goes on with the text
  // typed so far, as the help page leaves the screen as it was.
  HelpHook help;
};

struct BoxParameters {
  int x1 = 1, y1 = 1, x2 = 1, y2 = 1;
  int frameType = 0;  // 0 none, 1 single, 2 double
  std::uint8_t fillChar = ' ';
  std::uint8_t fillForeground = 0, fillBackground = 0;
  std::uint8_t frameForeground = 0, frameBackground = 0;
};

// Everything a screen drawn over another one must give back: the cells, the cursor, the
// text attribute, and the kit's own title and box parameters.
struct ScreenSnapshot {
  std::array<std::uint16_t, TextScreen::kCells> cells{};
  int cursorX = 1, cursorY = 1;
  std::uint8_t cursorStart = 0, cursorEnd = 0;
  std::uint8_t textAttribute = 0x07;
  std::string reportTitle;
  BoxParameters box;
};

class Kit {
 public:
  explicit Kit(Pc& pc);
  // Like the exit routine of the clock: the timer hook never outlives the kit.
  ~Kit();
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  Pc& pc() { return pc_; }

  // --- Kit state (set by the screens, kept between calls) ---
  std::string reportTitle;
  std::uint8_t messageAttribute = 0x74;
  std::uint8_t reportAttributeA = 0x5E;
  std::uint8_t reportAttributeB = 0x0C;
  BoxParameters box;

  // --- Start-up ---
  // B000h for a monochrome adapter, B800h otherwise (from the equipment test).
  std::uint16_t videoSegment() const;
  // False for the combination the program cannot run on: a monochrome adapter while the
  // current mode is not monochrome text (mode 7). The caller then ends at once, exit code 0.
  bool displaySupported() const;
  // Chooses messageAttribute and reportAttributeA/B for a colour or monochrome display.
  void chooseDisplayAttributes(bool monochrome);
  // BIOS set mode: text modes clear the screen and reset the cursor shape.
  void setVideoMode(int mode);
  int videoMode() const;

  // --- Keyboard ---
  // Waits for a key and removes it.
  KeyStroke readKey();
  std::uint8_t readShiftState();
  void flushKeyboard();
  // Waits until a key is available, leaving it to the next readKey.
  void waitForKey();

  // --- Screen ---
  // `count` copies of cell (attribute high byte, character low byte) from (x, y) on,
  // running on into the next rows; cells past the screen's end are dropped.
  void putCells(std::uint16_t cell, int x, int y, int count);
  // Only the attributes of `count` cells from (x, y) on.
  void putAttributes(std::uint8_t attribute, int x, int y, int count);
  // Backgrounds are given as attribute high nibbles (0x70 for light grey), so that
  // attribute = background + foreground. Remembered in `box`.
  void drawBox(int x1, int y1, int x2, int y2, int frameType, std::uint8_t fillChar,
               std::uint8_t fillForeground, std::uint8_t fillBackground,
               std::uint8_t frameForeground, std::uint8_t frameBackground);
  void drawShadow(int x1, int y1, int x2, int y2, std::uint8_t shadowChar, std::uint8_t foreground,
                  std::uint8_t background);
  void hideCursor();
  void showCursor();

  // Console output. write() puts the text at (x, y) in `attribute`, leaves the cursor just
  // past it and makes `attribute` the current text attribute. Text running past column 80
  // continues on the next row; past the end of the screen it is dropped (no scrolling).
  void write(int x, int y, std::uint8_t attribute, std::string_view text);
  void writeChar(int x, int y, std::uint8_t attribute, std::uint8_t ch);
  // At the cursor, in the current text attribute.
  void write(std::string_view text);
  void gotoXY(int x, int y);
  void setTextAttribute(std::uint8_t attribute);
  std::uint8_t textAttribute() const { return pc_.screen.textAttribute(); }
  // Blanks in the current text attribute, cursor home.
  void clearScreen();
  // Character 7 written to the console.
  void bell();

  // --- Messages ---
  void showMessage(std::string_view text, bool wait);
  // The question is cut to `width` characters (70 for the game's own questions; up to the
  // 79 of the message line for a longer one).
  bool askYesNo(std::string_view text, int width = 70);
  void showFinishedMessages();
  // Waits for End (back) or Esc (quit asked); the help key calls `help` when one is given.
  ScreenExit showReturnLegend(const HelpHook& help = {});
  // The common header of the report screens: the session's area, store and period, and
  // reportTitle.
  // Without `namesMarket` (a screen shown before a market is chosen) the area, store and
  // period are left out.
  void drawReportHeader(const SessionView& session, bool namesMarket = true);

  // The screen as it is, and back to it (a help page over a screen, for instance). The
  // clock is drawn again at once, so it shows the time of now, not of the snapshot.
  ScreenSnapshot saveScreen() const;
  void restoreScreen(const ScreenSnapshot& snapshot);

  // --- Line entry ---
  // One field of up to 78 characters, with the prompt (when not empty) written before it.
  EditResult editLine(std::uint8_t promptAttribute, int promptRow, int promptColumn,
                      std::uint8_t fieldAttribute, int fieldRow, int fieldColumn, int width,
                      std::string_view prompt, const EditOptions& options = {});

  // --- Clock ---
  void startClock(int x, int y, std::uint8_t attribute, bool fromZero);
  void stopClock();
  bool clockInstalled() const { return clock_.installed; }
  // Draws a running clock again, for a screen that has just painted over its row.
  void redrawClock();
  // The clock's eight characters as last drawn ("hh:mm:ss", blank hour tens digit).
  const std::string& clockText() const { return clock_.drawn; }

 private:
  struct ClockState {
    int x = 0, y = 0;
    std::uint8_t attribute = 0;
    std::string text = "00:00:00", drawn = "00:00:00";
    bool installed = false;
    int ticksLeft = 18;   // ticks until the next second
    int seconds = 0;      // seconds since the last 19-tick second, 0..4
    int longSeconds = 0;  // 19-tick seconds since the last 20-tick one, 0..30
  };
  void clockTick();
  void drawClock();
  void blankMessageLine();
  // Straight into video memory: neither the cursor nor the text attribute moves.
  void poke(int x, int y, std::uint8_t attribute, std::string_view text);

  Pc& pc_;
  ClockState clock_;
};

}  // namespace blax
