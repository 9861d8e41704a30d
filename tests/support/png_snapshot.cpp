/*
 * Copies the frame buffer through its palette into 8-bit RGB rows and has libpng write them to a
 * file. The pixels and row pointers are ready before the first write call, and the file is closed
 * on every return path by its owning pointer.
 */
#include "tests/support/png_snapshot.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace blax::testing {

bool writePngSnapshot(const Vga& vga, const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_byte> rows(static_cast<std::size_t>(Vga::kWidth) * Vga::kHeight * 3);
  for (int y = 0; y < Vga::kHeight; ++y)
    for (int x = 0; x < Vga::kWidth; ++x) {
      const Rgb c = vga.palette()[vga.pixel(x, y)];
      // Three bytes a pixel, row after row: (2, 1) in a 640-wide buffer starts at (640 + 2) * 3 =
      // 1926.
      png_byte* p = &rows[(static_cast<std::size_t>(y) * Vga::kWidth + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  std::vector<png_bytep> pointers(Vga::kHeight);
  for (int y = 0; y < Vga::kHeight; ++y)
    pointers[static_cast<std::size_t>(y)] = &rows[static_cast<std::size_t>(y) * Vga::kWidth * 3];
  // libpng reports a write error by jumping back here. The vectors are built above this point, so
  // the return frees them in the ordinary way.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, Vga::kWidth, Vga::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace blax::testing
