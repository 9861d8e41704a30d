// Any run of terminal input through the key decoder: no crash, and what it gives is a key a
// PC keyboard has, with Alt never lost from a function key.

#include <curses.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/scan_codes.h"
#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace blax;
  // Each input is five bytes: flags (bit 0 a key code, bit 1 after an Esc), then the code.
  for (; size >= 5; data += 5, size -= 5) {
    const bool isKeyCode = data[0] & 1;
    const bool alt = data[0] & 2;
    std::int32_t code = 0;
    std::memcpy(&code, data + 1, sizeof code);
    if (data[0] & 4) code = static_cast<std::int32_t>(static_cast<std::uint32_t>(code) % 0x200);
    const auto key = decodeTerminalKey(isKeyCode, code, alt);
    if (!key) continue;
    if (keyName(*key).empty()) std::abort();
    if (key->scan == 0 && key->ch < 128) std::abort();  // neither a key nor a CP437 letter
    if (key->scan > 140) std::abort();                  // past Alt+F12
    if (isKeyCode && code >= KEY_F(1) && code <= KEY_F(10)) {
      // F1..F10 are 59..68; with Alt 104..113, never the plain key.
      const int want = (alt ? 104 : 59) + (code - KEY_F(1));
      if (key->scan != want || key->ch != 0) std::abort();
    }
    if (!isKeyCode && !alt && code >= 32 && code <= 126 && key->ch != code) std::abort();
    if (!isKeyCode && alt && code >= 32 && code <= 126 && key->ch != 0) std::abort();
  }
  return 0;
}
