/*
 * Checks the PCX encoder and decoder against each other, against netpbm and ImageMagick, and
 * against damaged input. A generated 16-colour frame is the common source: it is encoded, decoded
 * and shown again, handed to the external tools, and spoiled in one way per case for the refusal
 * tests. Our own round trip must keep the colour numbers, while files from other tools need only
 * give the same colour at each pixel. The tool tests run shell commands and exchange temporary
 * files, so those programs must be installed.
 */
#include "console/pcx.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "console/graphics.h"

namespace blax {
namespace {

// Per process, as several builds may run these tests at once.
std::string tempPath(const std::string& name) {
  return ::testing::TempDir() + "blax_pcx_" + std::to_string(getpid()) + "_" + name;
}

// The result is 0 only when the shell reports success, and for a pipeline that is the status of
// its last command alone.
int run(const std::string& command) { return std::system(command.c_str()); }

// A frame with every colour in it and a palette of our own.
Vga testPicture() {
  Vga vga;
  vga.setMode(Vga::kGraphics640x480x16);
  std::array<Rgb, 16> palette{};
  // Red rises by 16 a step, so the 16 colours are all distinct, and no channel leaves the byte
  // range: entry 15 is 240, 30, 108.
  for (int i = 0; i < 16; ++i)
    palette[static_cast<std::size_t>(i)] =
        Rgb{static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 15),
            static_cast<std::uint8_t>(i * 7 + 3)};
  vga.setPalette(palette);
  // Blocks of 40 x 30 pixels give long runs, and the diagonal breaks them with single pixels: at x
  // = y = 100 the colour is 2 + 3 + 1 = 6 between neighbours of 5.
  for (int y = 0; y < Vga::kHeight; ++y)
    for (int x = 0; x < Vga::kWidth; ++x)
      vga.setPixel(x, y, static_cast<std::uint8_t>((x / 40 + y / 30 + (x == y)) % 16));
  return vga;
}

// Compares colour numbers, not just colours, so it suits only files that keep our numbering.
void expectSamePicture(const PcxImage& image, const Vga& vga) {
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(image.palette, vga.palette());
  EXPECT_EQ(image.pixels, vga.frame());
}

TEST(Pcx, WrittenPictureReadsBackWithItsPalette) {
  const Vga vga = testPicture();
  const auto bytes = encodePcx(vga);
  std::string error;
  const auto image = decodePcx(bytes, &error);
  ASSERT_TRUE(image) << error;
  expectSamePicture(*image, vga);

  // Starts from a fresh adapter, so the mode, palette and frame found below must come from
  // showPcx.
  Vga shown;
  showPcx(shown, *image);
  EXPECT_TRUE(shown.graphicsMode());
  EXPECT_EQ(shown.palette(), vga.palette());
  EXPECT_EQ(shown.frame(), vga.frame());
}

TEST(Pcx, OtherToolsReadOurFilesAndWeReadTheirs) {
  const Vga vga = testPicture();
  const std::string ours = tempPath("ours.pcx");
  ASSERT_TRUE(writePcxFile(ours, vga));
  // netpbm and ImageMagick both decode it to the same colours as ours.
  ASSERT_EQ(run("pcxtoppm " + ours + " > " + tempPath("ours.ppm") + " 2>/dev/null"), 0);
  // Eight bits per sample is what pcxtoppm writes; another depth would make the byte comparison
  // below fail on equal colours.
  ASSERT_EQ(run("convert " + ours + " -depth 8 " + tempPath("ours_im.ppm")), 0);
  EXPECT_EQ(run("cmp -s " + tempPath("ours.ppm") + " " + tempPath("ours_im.ppm")), 0);

  // A PNG of 16 colours turned into PCX by each tool, in each of their layouts.
  const std::string png = tempPath("source.png");
  ASSERT_EQ(run("pnmtopng " + tempPath("ours.ppm") + " > " + png + " 2>/dev/null"), 0);
  // Each command ends where the output path is to be appended, either after a redirection or as
  // the last argument.
  const struct {
    const char* name;
    std::string command;
  } writers[] = {
      {"netpbm planes", "pngtopnm " + png + " 2>/dev/null | ppmtopcx > "},
      {"netpbm packed", "pngtopnm " + png + " 2>/dev/null | ppmtopcx -packed > "},
      {"netpbm 8-bit", "pngtopnm " + png + " 2>/dev/null | ppmtopcx -8bit > "},
      {"ImageMagick", "convert " + png + " -colors 16 "},
  };
  for (const auto& w : writers) {
    const std::string out = tempPath("theirs.pcx");
    // Removes the previous writer's file, so a tool that wrote nothing cannot pass on an old
    // result.
    std::remove(out.c_str());
    // The PCX: prefix tells ImageMagick the output format. After a redirection it would become
    // part of the file name, so the netpbm commands go without it.
    const std::string command =
        w.command + (w.command.starts_with("convert") ? "PCX:" : "") + out + " 2>/dev/null";
    ASSERT_EQ(run(command), 0) << w.name;
    std::string error;
    const auto image = readPcxFile(out, &error);
    ASSERT_TRUE(image) << w.name << ": " << error;
    // The loop below indexes both pictures with one counter, so their sizes must agree first.
    ASSERT_EQ(image->pixels.size(), vga.frame().size());
    // The tools may number the colours differently; the colour of each pixel must match.
    std::size_t mismatches = 0;
    // Counting gives one failure for a wrong picture instead of up to 307200 of them.
    for (std::size_t i = 0; i < vga.frame().size(); ++i)
      mismatches += image->palette[image->pixels[i]] != vga.palette()[vga.frame()[i]];
    EXPECT_EQ(mismatches, 0u) << w.name;
  }
}

TEST(Pcx, ShippedTitlePictureIsA640x480SixteenColourPcx) {
  const std::string path = std::string(BLAX_BINARY_DIR) + "/data/blax31x.PCX";
  std::string error;
  const auto image = readPcxFile(path, &error);
  ASSERT_TRUE(image) << error;
  EXPECT_NE(image->palette, Vga::kStandardPalette);
  // netpbm sees the same colours in every pixel as we do.
  std::string ppm = "P6\n640 480\n255\n";
  // Three raw bytes per pixel follow the P6 header; the casts to char keep the bits of values
  // above 127.
  for (auto p : image->pixels) {
    const Rgb c = image->palette[p];
    ppm += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  }
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // cmp reads it.
  std::ofstream(tempPath("title_ours.ppm"), std::ios::binary) << ppm;
  ASSERT_EQ(run("pcxtoppm " + path + " > " + tempPath("title_netpbm.ppm") + " 2>/dev/null"), 0);
  EXPECT_EQ(run("cmp -s " + tempPath("title_ours.ppm") + " " + tempPath("title_netpbm.ppm")), 0);
  EXPECT_EQ(run("identify " + path + " > /dev/null 2>&1"), 0);
}

// Damaged and hostile files: each is refused with a reason, none is read past its end.
TEST(Pcx, DamagedFilesAreRefused) {
  const auto good = encodePcx(testPicture());
  // Works on a copy of the good file, so damage from one case does not reach the next.
  auto with = [&](auto change) {
    auto bytes = good;
    change(bytes);
    return bytes;
  };
  using Bytes = std::vector<std::uint8_t>;
  // Header words are low byte first and the window's edges are inclusive: 63 and 1 make a right
  // edge of 319, a width of 320.
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"header only, cut short", Bytes(good.begin(), good.begin() + 100)},
      {"no picture data", Bytes(good.begin(), good.begin() + 128)},
      {"data cut in the middle", Bytes(good.begin(), good.begin() + good.size() / 2)},
      {"run byte as the last byte",
       with([](Bytes& b) { b.resize(b.size() - 1), b.back() = 0xC5; })},
      {"wrong manufacturer", with([](Bytes& b) { b[0] = 0x0B; })},
      {"unknown encoding", with([](Bytes& b) { b[2] = 7; })},
      {"320 wide", with([](Bytes& b) { b[8] = 63, b[9] = 1; })},
      {"window upside down", with([](Bytes& b) { b[4] = 0xFF, b[5] = 0xFF; })},
      {"huge window", with([](Bytes& b) { b[8] = b[9] = b[10] = b[11] = 0xFF; })},
      {"256 colours without palette",
       with([](Bytes& b) { b[3] = 8, b[65] = 1, b[66] = 128, b[67] = 2; })},
      {"three planes", with([](Bytes& b) { b[65] = 3; })},
      {"line too short for the width", with([](Bytes& b) { b[66] = 10; })},
      {"absurd line length", with([](Bytes& b) { b[66] = 0xFF, b[67] = 0xFF; })},
      {"zero-length runs only", with([](Bytes& b) {
         // 0xC0 is a run of length 0: it uses up input but yields no pixel, so the decoder must
         // stop when the bytes run out.
         b.resize(128);
         b.insert(b.end(), 200000, 0xC0);
       })},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an earlier reason cannot stand in for a missing one.
    std::string error;
    EXPECT_FALSE(decodePcx(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A 256-colour file whose pixels go beyond the 16 colours.
  Bytes wide(128, 0);
  wide[0] = 0x0A, wide[1] = 5, wide[2] = 1, wide[3] = 8, wide[65] = 1;
  // Right edge 0x027F = 639, bottom edge 0x01DF = 479, line length 0x0280 = 640 bytes.
  wide[8] = 0x7F, wide[9] = 2, wide[10] = 0xDF, wide[11] = 1, wide[66] = 0x80, wide[67] = 2;
  // 0xFF repeats the next byte 63 times. 307200 / 63 + 1 = 4877 runs give 307251 pixels, enough
  // for the whole picture, all of colour 40.
  for (int i = 0; i < 640 * 480 / 63 + 1; ++i) wide.insert(wide.end(), {0xFF, 40});
  // The byte 12 announces the 768-byte palette at the end. With the palette present, the pixel
  // values are left as the reason to refuse, which the exact message below confirms.
  wide.push_back(12);
  wide.insert(wide.end(), 768, 0);
  std::string error;
  EXPECT_FALSE(decodePcx(wide, &error));
  EXPECT_EQ(error, "picture uses more than 16 colours");
}

TEST(Pcx, MissingFileIsRefused) {
  std::string error;
  EXPECT_FALSE(readPcxFile(tempPath("does_not_exist.pcx"), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace blax
