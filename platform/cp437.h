#pragma once
// Code page 437 as Unicode: all 256 characters as the PC showed them, the control range
// too (1 is a smiling face, 24 an up arrow, 127 a house). The C library's converters map
// 0..31 and 127 to control codes, so the table is our own.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace blax {

// The Unicode code point shown for a code page 437 character (0 shows as a blank).
char32_t cp437ToUnicode(std::uint8_t ch);
// The code page 437 character for a code point, if it has one (the inverse of the table;
// U+0000..U+001F and U+007F map to themselves, as typed control codes).
std::optional<std::uint8_t> unicodeToCp437(char32_t cp);
// UTF-8 of a run of code page 437 bytes.
std::string cp437ToUtf8(std::string_view bytes);
// UTF-8 encoding of one code point.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace blax
