/*
 * Checks that the title screen shows the shipped picture in graphics mode, or else the two text
 * banners and a prompt line. The fixture ties a Kit to a headless machine, whose text screen and
 * graphics frame the tests then read back. Success is compared with a separate decoding of the
 * same file. Each failure case must return false, leave the text mode as it was and draw the
 * complete fallback.
 */
#include "console/title.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "console/kit.h"
#include "console/pcx.h"
#include "platform/headless.h"
#include "tests/support/png_snapshot.h"

namespace blax {
namespace {

std::string shippedPicture() { return std::string(BLAX_BINARY_DIR) + "/data/blax31x.PCX"; }

class TitleScreen : public ::testing::Test {
 protected:
  // The upper banner starts at row 3 and the lower at row 12, both in column 3. A row is 74 wide,
  // so it ends in column 76 and column 77 must be blank.
  void expectBanner() {
    for (int r = 0; r < kBannerRows; ++r) {
      for (int i = 0; i < kBannerWidth; ++i) {
        // The block characters 220 and 223 are negative where char is signed, so they are made
        // unsigned before the comparison.
        const auto upper = static_cast<std::uint8_t>(upperBanner()[r][i]);
        const auto lower = static_cast<std::uint8_t>(lowerBanner()[r][i]);
        ASSERT_EQ(hp.charAt(3 + i, 3 + r), upper) << r << "," << i;
        ASSERT_EQ(hp.attrAt(3 + i, 3 + r), 0x0C);
        ASSERT_EQ(hp.charAt(3 + i, 12 + r), lower) << r << "," << i;
        ASSERT_EQ(hp.attrAt(3 + i, 12 + r), 0x0C);
      }
    }
    // Nothing beside or between the banners.
    EXPECT_EQ(hp.row(10), std::string(80, ' '));
    EXPECT_EQ(hp.charAt(2, 5), ' ');
    EXPECT_EQ(hp.charAt(77, 5), ' ');
  }
  void expectPrompt() {
    struct Piece {
      int x;
      std::string text;
      std::uint8_t attr;
    };
    // The pieces join without gaps: 40 + 7 = 47, 47 + 4 = 51, and so on to the dots in columns 76
    // to 79. 0x8C is the light red of 0x0C with the blink bit set.
    const Piece pieces[] = {
        {40, "Strike ", 0x07}, {47, "\x11\xc4\xc4\xd9", 0x8C}, {51, " to Start, or ", 0x07},
        {65, "ESC", 0x0C},     {68, " to Quit", 0x07},         {76, " ...", 0x0C},
    };
    for (const auto& p : pieces) {
      EXPECT_EQ(hp.text(p.x, 25, static_cast<int>(p.text.size())), p.text) << p.x;
      for (std::size_t i = 0; i < p.text.size(); ++i)
        EXPECT_EQ(hp.attrAt(p.x + static_cast<int>(i), 25), p.attr) << p.x;
    }
    // The colours of the prompt must not leak into later text.
    EXPECT_EQ(hp.screen().textAttribute(), 0x07);
  }

  // Must stay declared before kit, which is built from it.
  HeadlessPc hp;
  Kit kit{hp.pc()};
};

TEST_F(TitleScreen, BannerRowsAreHalfBlocksAndBlanksOnly) {
  for (const BannerRows* banner : {&upperBanner(), &lowerBanner()}) {
    int lit = 0;
    for (const auto& row : *banner) {
      ASSERT_EQ(row.size(), 74u);
      for (char c : row) {
        const auto ch = static_cast<std::uint8_t>(c);
        EXPECT_TRUE(ch == ' ' || ch == 220 || ch == 223) << int(ch);
        lit += ch != ' ';
      }
    }
    // Without this an all-blank banner would pass the character check above.
    EXPECT_GT(lit, 100);
  }
  EXPECT_NE(upperBanner(), lowerBanner());
}

TEST_F(TitleScreen, ShowsThePictureWithItsPalette) {
  EXPECT_TRUE(showTitleScreen(kit, hp.pc(), shippedPicture(), Vga::kColourText));
  ASSERT_TRUE(hp.vga().graphicsMode());
  const auto image = readPcxFile(shippedPicture());
  ASSERT_TRUE(image);
  EXPECT_EQ(hp.vga().palette(), image->palette);
  EXPECT_EQ(hp.vga().frame(), image->pixels);
  // No banner behind it on the text screen.
  EXPECT_EQ(hp.row(5), std::string(80, ' '));
  // The prompt belongs to the fallback only, so its row stays empty under the picture.
  EXPECT_EQ(hp.row(25), std::string(80, ' '));
  testing::writePngSnapshot(hp.vga(), std::string(BLAX_BINARY_DIR) + "/title_picture.png");
}

TEST_F(TitleScreen, FallsBackToTheBannerInTextMode) {
  const std::string damaged =
      ::testing::TempDir() + "blax_damaged_title_" + std::to_string(getpid()) + ".pcx";
  {
    // A valid file cut to a third of its length: it opens and can be read, but the picture is
    // incomplete.
    auto bytes = encodePcx(hp.vga());
    bytes.resize(bytes.size() / 3);
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const std::string notAPicture = std::string(BLAX_SOURCE_DIR) + "/console/title.h";
  struct Case {
    const char* what;
    std::string path;
    bool graphicsAvailable;
    bool monochrome;
  };
  for (const Case& c :
       {Case{"missing file", "/nonexistent/blax31x.PCX", true, false},
        Case{"directory", "/", true, false}, Case{"damaged file", damaged, true, false},
        Case{"not a picture", notAPicture, true, false},
        Case{"display without graphics", shippedPicture(), false, false},
        Case{"monochrome display", "/nonexistent/blax31x.PCX", true, true}}) {
    SCOPED_TRACE(c.what);
    // Wipes the banner of the previous case, which would otherwise satisfy the checks even if
    // nothing were drawn.
    hp.screen().clear(0x07);
    hp.vga().setMode(c.monochrome ? Vga::kMonoText : Vga::kColourText);
    // Set anew in each case, as the false of the display without graphics would carry over to the
    // monochrome one.
    hp.vga().setGraphicsAvailable(c.graphicsAvailable);
    const int textMode = hp.vga().mode();
    EXPECT_FALSE(showTitleScreen(kit, hp.pc(), c.path, textMode));
    // Holds for 'monochrome display' too, so the fallback may not simply switch to colour text.
    EXPECT_EQ(hp.vga().mode(), textMode);
    expectBanner();
    expectPrompt();
  }
}

}  // namespace
}  // namespace blax
