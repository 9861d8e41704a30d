// Any bytes given to the PCX reader: it refuses or decodes, never reads out of bounds.
// Inputs starting with an even byte are tried as they are; the others get a sound header
// of a 640 x 480 picture in front, with the input's next bytes patched into the header's
// layout fields, so that the decoder's inner paths are reached quickly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/pcx.h"

namespace {

void check(const std::vector<std::uint8_t>& bytes) {
  const auto image = blax::decodePcx(bytes);
  if (!image) return;
  if (image->pixels.size() != static_cast<std::size_t>(image->width) * image->height) std::abort();
  for (auto p : image->pixels)
    if (p > 15) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || data[0] % 2 == 0) {
    check(std::vector<std::uint8_t>(data, data + size));
    return 0;
  }
  std::vector<std::uint8_t> bytes(128, 0);
  bytes[0] = 0x0A;
  bytes[1] = 5;
  bytes[2] = 1;
  bytes[3] = 1;
  bytes[8] = 0x7F;
  bytes[9] = 2;
  bytes[10] = 0xDF;
  bytes[11] = 1;
  bytes[65] = 4;
  bytes[66] = 80;
  // Bits per pixel, planes, line length, version.
  static constexpr std::size_t kPatched[] = {3, 65, 66, 67, 1};
  std::size_t at = 1;
  for (std::size_t field : kPatched)
    if (at < size) bytes[field] = data[at++];
  bytes.insert(bytes.end(), data + at, data + size);
  // With bit 1 of the first byte set the body is repeated, so that whole pictures decode.
  if ((data[0] & 2) && at < size)
    while (bytes.size() < 128 + 2 * 640 * 480) bytes.insert(bytes.end(), data + at, data + size);
  check(bytes);
  return 0;
}
