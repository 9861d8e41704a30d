/*
 * Turns the frame buffer into a PNG in memory and wraps a PNG in the escape sequences that display
 * it. Pixels are packed two to a byte, libpng compresses them through a callback that appends to a
 * vector, and the finished bytes are then base64 encoded and cut into chunks. Nothing here writes
 * to the terminal; the caller sends the returned string.
 */
#include "platform/terminal/kitty_image.h"

#include <glib.h>
#include <png.h>

#include <algorithm>
#include <string_view>

namespace blax {
namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + length);
  } catch (...) {
    png_error(png, "out of memory");  // no exception may cross libpng's C frames
  }
}

// The vector needs no flushing, but with a null callback libpng would fall back on its own flush,
// which takes the pointer for a FILE.
void noFlush(png_structp) {}

// libpng reports errors by longjmp; nothing of ours with a destructor lives between the
// setjmp and the calls that may jump, so none is skipped.
bool writePng(const Vga& vga, std::vector<std::uint8_t>& out, std::vector<png_bytep>& rowPointers) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in any later call comes back to this test with a nonzero value, so both
  // failures share one cleanup.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendToVector, noFlush);
  png_set_IHDR(png, info, Vga::kWidth, Vga::kHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (std::size_t i = 0; i < 16; ++i)
    palette[i] = png_color{vga.palette()[i].r, vga.palette()[i].g, vga.palette()[i].b};
  png_set_PLTE(png, info, palette, 16);
  // Palette pixels compress best unfiltered.
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  // libpng keeps these pointers without copying the pixels, so the rows must outlive the write
  // below.
  png_set_rows(png, info, rowPointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Vga& vga) {
  constexpr std::size_t kRowBytes = Vga::kWidth / 2;
  std::vector<png_byte> rows(kRowBytes * Vga::kHeight);
  const auto& frame = vga.frame();
  // The left pixel goes in the high half: colours 3 and 12 become 0x3C. An even width keeps each
  // row starting on a whole byte.
  for (std::size_t i = 0; i + 1 < frame.size(); i += 2)
    rows[i / 2] = static_cast<png_byte>((frame[i] & 15) << 4 | (frame[i + 1] & 15));
  std::vector<png_bytep> rowPointers(Vga::kHeight);
  for (std::size_t y = 0; y < rowPointers.size(); ++y) rowPointers[y] = &rows[y * kRowBytes];
  std::vector<std::uint8_t> out;
  // A failure midway may leave part of a PNG behind, which must not be returned.
  if (!writePng(vga, out, rowPointers)) out.clear();
  return out;
}

std::string kittyImageSequence(std::span<const std::uint8_t> png, int columns, int rows) {
  gchar* encoded = g_base64_encode(png.data(), png.size());
  const std::string_view data(encoded);
  // The protocol takes at most 4096 bytes of base64 per escape sequence.
  constexpr std::size_t kChunk = 4096;
  const std::string header =
      "a=T,f=100,q=2,C=1,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",";
  std::string out;
  // Each chunk adds 9 bytes of framing, so 16 apiece leaves room to spare.
  out.reserve(data.size() + data.size() / kChunk * 16 + header.size() + 16);
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(kChunk, data.size() - at);
    out += "\x1b_G";
    if (at == 0) out += header;
    // m=1 announces more chunks: 10000 bytes go out as 4096, 4096 and 1808, marked 1, 1 and 0.
    out += at + n < data.size() ? "m=1;" : "m=0;";
    out += data.substr(at, n);
    out += "\x1b\\";
    at += n;
  } while (at < data.size());
  g_free(encoded);
  return out;
}

}  // namespace blax
