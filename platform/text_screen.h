#pragma once
// The 80 x 25 text video memory: cells of (character, attribute) with code page 437
// characters, plus the BIOS cursor (position, shape) and the console's current text
// attribute. A plain data object: the kit writes it, a back end shows it.
//
// The BIOS video mode itself (3 colour text, 7 monochrome text, 12h graphics) lives in Vga.

#include <array>
#include <cstdint>

namespace blax {

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCells = kColumns * kRows;
  // Cursor lines that switch the cursor off (BIOS video service 1, CH bit 5).
  static constexpr std::uint8_t kCursorOff = 0x20;

  TextScreen() { clear(0x07); }

  // Raw cells, index 0..1999 (row-major), attribute in the high byte. Writes outside the
  // screen are dropped: video memory has no bounds check, we keep the program's memory safe.
  std::uint16_t cell(int index) const { return inside(index) ? cells_[index] : 0; }
  void setCell(int index, std::uint16_t cell) {
    if (!inside(index)) return;
    cells_[index] = cell;
    ++generation_;
  }
  const std::array<std::uint16_t, kCells>& cells() const { return cells_; }

  // 1-based column x (1..80) and row y (1..25).
  static int indexOf(int x, int y) { return (y - 1) * kColumns + (x - 1); }
  static bool insideXY(int x, int y) { return x >= 1 && x <= kColumns && y >= 1 && y <= kRows; }
  std::uint8_t character(int x, int y) const {
    return insideXY(x, y) ? static_cast<std::uint8_t>(cells_[indexOf(x, y)] & 0xFF) : 0;
  }
  std::uint8_t attribute(int x, int y) const {
    return insideXY(x, y) ? static_cast<std::uint8_t>(cells_[indexOf(x, y)] >> 8) : 0;
  }
  void put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
    if (insideXY(x, y)) setCell(indexOf(x, y), static_cast<std::uint16_t>(attr << 8 | ch));
  }
  void setCharacter(int x, int y, std::uint8_t ch) {
    if (insideXY(x, y)) put(x, y, ch, attribute(x, y));
  }
  void setAttribute(int x, int y, std::uint8_t attr) {
    if (insideXY(x, y)) put(x, y, character(x, y), attr);
  }
  // Blanks in the given attribute everywhere; the cursor goes home.
  void clear(std::uint8_t attr) {
    cells_.fill(static_cast<std::uint16_t>(attr << 8 | ' '));
    cursorX_ = 1;
    cursorY_ = 1;
    ++generation_;
  }

  // Cursor position, 1-based.
  int cursorX() const { return cursorX_; }
  int cursorY() const { return cursorY_; }
  void setCursor(int x, int y) {
    cursorX_ = x;
    cursorY_ = y;
    ++generation_;
  }
  // Cursor shape as BIOS start and end scan lines; start line bit 5 hides it.
  std::uint8_t cursorStart() const { return cursorStart_; }
  std::uint8_t cursorEnd() const { return cursorEnd_; }
  void setCursorShape(std::uint8_t start, std::uint8_t end) {
    cursorStart_ = start;
    cursorEnd_ = end;
    ++generation_;
  }
  bool cursorVisible() const { return (cursorStart_ & kCursorOff) == 0; }

  // The console's current text attribute (what ordinary text output is written in).
  std::uint8_t textAttribute() const { return textAttribute_; }
  void setTextAttribute(std::uint8_t attr) { textAttribute_ = attr; }

  // The equipment test: true when the adapter is monochrome (video memory at B000h).
  bool monochromeAdapter() const { return monochromeAdapter_; }
  void setMonochromeAdapter(bool mono) { monochromeAdapter_ = mono; }

  // Bumped on every visible change, so a back end can tell whether to present again.
  std::uint64_t generation() const { return generation_; }

 private:
  static bool inside(int index) { return index >= 0 && index < kCells; }

  std::array<std::uint16_t, kCells> cells_{};
  int cursorX_ = 1, cursorY_ = 1;
  std::uint8_t cursorStart_ = 6, cursorEnd_ = 7;
  std::uint8_t textAttribute_ = 0x07;
  bool monochromeAdapter_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace blax
