#pragma once
// Golden screens for screen tests: an 80 x 25 text screen as a text file, the characters
// (as their Unicode glyphs, UTF-8) followed by an attribute layer (two hex digits a cell).
//
//   EXPECT_TRUE(blax::matchesGoldenScreen(pc.screen(), "tests/game/golden/main_screen.txt"));
//
// Paths are relative to the source tree. On a mismatch the actual screen is written to
// <build>/golden-actual/<same path> and the message names the first rows that differ. With
// BLAX_UPDATE_GOLDEN=1 in the environment a missing or differing golden file is (re)written
// from the actual screen instead; review the result before keeping it.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace blax {

// The golden-file form of a screen: 25 lines of 80 glyphs, a line "--", then 25 lines of
// 160 hex digits (the attributes).
std::string goldenScreenText(const TextScreen& screen);
// The characters only, 25 lines of UTF-8 (easy to read in a failure message).
std::string screenGlyphs(const TextScreen& screen);

::testing::AssertionResult matchesGoldenScreen(const TextScreen& screen, const std::string& path);

// The code page 437 text at (x, y) along the row, and (when given) each cell's attribute.
::testing::AssertionResult hasText(const TextScreen& screen, int x, int y, std::string_view text,
                                   std::optional<std::uint8_t> attribute = std::nullopt);
// `count` cells from (x, y) all holding character `ch` (and, when given, `attribute`).
::testing::AssertionResult hasRun(const TextScreen& screen, int x, int y, int count,
                                  std::uint8_t ch,
                                  std::optional<std::uint8_t> attribute = std::nullopt);

}  // namespace blax
