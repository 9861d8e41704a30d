/*
 * Converts between PCX bytes and 640 x 480 pictures of 16 colours, and puts a decoded picture on
 * the adapter. Reading runs from file to byte vector to decodePcx, which checks the header,
 * expands the runs into raw scan lines and then turns each of the three accepted layouts into one
 * colour number per pixel. Writing goes the other way: encodePcx splits the adapter's pixels into
 * four bit planes and packs them, and writePcxFile stores the result. Failures in reading come
 * back as nullopt with an optional reason; no state is kept between calls.
 */
#include "console/pcx.h"

#include <fstream>
#include <iterator>

namespace blax {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kVgaPaletteSize = 769;  // marker byte 12 and 256 RGB triples

// Reads a 16-bit value, low byte first: 7Fh 02h gives 639. It does not check the range, so the
// caller must know that at + 1 lies inside b.
unsigned word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<unsigned>(b[at]) | static_cast<unsigned>(b[at + 1]) << 8;
}

// Lets each failed check return in one statement; a null error pointer just means the caller does
// not want the reason.
std::optional<PcxImage> refuse(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<PcxImage> decodePcx(std::span<const std::uint8_t> bytes, std::string* error) {
  // This has to come first: the fixed header offsets read below, up to byte 67, rely on it.
  if (bytes.size() < kHeaderSize) return refuse(error, "file shorter than a PCX header");
  if (bytes[0] != 0x0A) return refuse(error, "not a PCX file");
  const unsigned encoding = bytes[2], bitsPerPixel = bytes[3], planes = bytes[65];
  if (encoding > 1) return refuse(error, "unknown PCX encoding");
  const unsigned xMin = word(bytes, 4), yMin = word(bytes, 6);
  const unsigned xMax = word(bytes, 8), yMax = word(bytes, 10);
  // Must precede the subtraction, which is unsigned and would wrap for a reversed window.
  if (xMax < xMin || yMax < yMin) return refuse(error, "bad picture window");
  const unsigned width = xMax - xMin + 1, height = yMax - yMin + 1;
  if (width != Vga::kWidth || height != Vga::kHeight)
    return refuse(error, "picture is not 640 x 480");
  const bool fourPlanes = bitsPerPixel == 1 && planes == 4;
  const bool packed4 = bitsPerPixel == 4 && planes == 1;
  const bool packed8 = bitsPerPixel == 8 && planes == 1;
  if (!fourPlanes && !packed4 && !packed8) return refuse(error, "not a 16-colour picture");
  const std::size_t bytesPerLine = word(bytes, 66);
  // The lower bound is the bytes one row needs in one plane: 80 for 1-bit, 320 for 4-bit and 640
  // for 8-bit pixels, so the pixel loop stays inside its line. The upper bound of 2560 keeps the
  // raw buffer to at most 2560 * 4 * 480 = 4,915,200 bytes, whatever the header claims.
  if (bytesPerLine < (width * bitsPerPixel + 7) / 8 || bytesPerLine > 4 * width)
    return refuse(error, "bad line length");

  PcxImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  std::span<const std::uint8_t> data = bytes.subspan(kHeaderSize);
  if (packed8) {
    // The 256-colour palette follows the pixel data; only its first 16 entries may be used.
    if (data.size() < kVgaPaletteSize || bytes[bytes.size() - kVgaPaletteSize] != 12)
      return refuse(error, "256-colour palette missing");
    const auto palette = bytes.subspan(bytes.size() - kVgaPaletteSize + 1);
    for (std::size_t i = 0; i < 16; ++i)
      image.palette[i] = Rgb{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    // Takes the palette off the end, so that short pixel data is reported instead of palette bytes
    // being decoded as pixels.
    data = data.first(data.size() - kVgaPaletteSize);
  } else if (bytes[1] != 3) {
    // Version 3 files carry no palette and mean the standard colours.
    for (std::size_t i = 0; i < 16; ++i)
      image.palette[i] = Rgb{bytes[16 + 3 * i], bytes[17 + 3 * i], bytes[18 + 3 * i]};
  }

  // Scan lines: for each row, each plane's bytesPerLine bytes; runs may cross lines.
  const std::size_t lineBytes = bytesPerLine * planes;
  std::vector<std::uint8_t> raw(lineBytes * height);
  std::size_t in = 0, out = 0;
  while (out < raw.size()) {
    if (in >= data.size()) return refuse(error, "picture data cut short");
    std::uint8_t b = data[in++];
    std::size_t count = 1;
    // With both top bits set, the low six bits are a count and the next byte is the value: C5h 07h
    // gives five 7s. A count of 0 writes nothing but still uses up two bytes, so the loop always
    // ends.
    if (encoding == 1 && (b & 0xC0) == 0xC0) {
      count = b & 0x3F;
      if (in >= data.size()) return refuse(error, "picture data cut short");
      b = data[in++];
    }
    // Whatever a last run holds beyond the end of the picture is dropped.
    for (; count > 0 && out < raw.size(); --count) raw[out++] = b;
  }

  image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* line = raw.data() + y * lineBytes;
    std::uint8_t* row = image.pixels.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      std::uint8_t colour = 0;
      // Plane p supplies bit p of the colour, and the leftmost pixel is the top bit of its byte: x
      // = 10 is read from byte 1 with mask 20h. Padding bytes after the row's pixels are never
      // looked at.
      if (fourPlanes) {
        for (std::size_t p = 0; p < 4; ++p)
          if (line[p * bytesPerLine + x / 8] & (0x80u >> (x % 8))) colour |= 1u << p;
      } else if (packed4) {
        colour = (x % 2 == 0) ? line[x / 2] >> 4 : line[x / 2] & 15;
      } else {
        colour = line[x];
        // Only this layout can hold a number above 15; the other two build theirs from four bits.
        if (colour > 15) return refuse(error, "picture uses more than 16 colours");
      }
      row[x] = colour;
    }
  }
  return image;
}

std::optional<PcxImage> readPcxFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse(error, "cannot open the picture file");
  std::vector<std::uint8_t> bytes;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read normally comes up short and sets the fail state, yet gcount still tells how
    // many bytes arrived, so they are appended before the loop tests the stream.
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    // Checked after each block, so an oversized file is given up at most one buffer past the
    // limit.
    if (bytes.size() > kMaxPcxFileSize) return refuse(error, "picture file too large");
  }
  // Reaching the end of the file sets eof and fail but not bad, so only a real read error is
  // refused here.
  if (in.bad()) return refuse(error, "cannot read the picture file");
  return decodePcx(bytes, error);
}

namespace {

void putRun(std::vector<std::uint8_t>& out, std::uint8_t value, int count) {
  while (count > 0) {
    const int n = count > 63 ? 63 : count;
    // A count has six bits, hence pieces of at most 63: 100 zeros become FFh 00h E5h 00h. A single
    // value of C0h or more also needs a count, since a reader would take it for one: FFh is
    // written as C1h FFh.
    if (n > 1 || (value & 0xC0) == 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | n));
    out.push_back(value);
    count -= n;
  }
}

}  // namespace

std::vector<std::uint8_t> encodePcx(const Vga& vga) {
  constexpr int kBytesPerLine = Vga::kWidth / 8;
  std::vector<std::uint8_t> out(kHeaderSize, 0);
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version with palette information
  out[2] = 1;     // run-length encoded
  out[3] = 1;     // bits per pixel and plane
  // The window's corner is inclusive: 639 is stored as 7Fh 02h and 479 as DFh 01h. Its origin
  // stays 0 from the zero-filled header.
  out[8] = (Vga::kWidth - 1) & 0xFF;
  out[9] = (Vga::kWidth - 1) >> 8;
  out[10] = (Vga::kHeight - 1) & 0xFF;
  out[11] = (Vga::kHeight - 1) >> 8;
  out[12] = 75;  // 75 dots per inch each way
  out[14] = 75;
  for (std::size_t i = 0; i < 16; ++i) {
    out[16 + 3 * i] = vga.palette()[i].r;
    out[17 + 3 * i] = vga.palette()[i].g;
    out[18 + 3 * i] = vga.palette()[i].b;
  }
  out[65] = 4;  // planes
  // 80 fits the low byte; the high byte, out[67], stays 0.
  out[66] = kBytesPerLine;
  out[68] = 1;  // colour palette
  std::array<std::uint8_t, kBytesPerLine> plane{};
  for (int y = 0; y < Vga::kHeight; ++y) {
    for (int p = 0; p < 4; ++p) {
      for (int i = 0; i < kBytesPerLine; ++i) {
        std::uint8_t b = 0;
        for (int bit = 0; bit < 8; ++bit)
          if (vga.pixel(i * 8 + bit, y) & (1 << p)) b |= static_cast<std::uint8_t>(0x80 >> bit);
        plane[static_cast<std::size_t>(i)] = b;
      }
      // Runs stay inside one plane's line, as readers expect.
      for (int i = 0; i < kBytesPerLine;) {
        int j = i + 1;
        while (j < kBytesPerLine &&
               plane[static_cast<std::size_t>(j)] == plane[static_cast<std::size_t>(i)])
          ++j;
        putRun(out, plane[static_cast<std::size_t>(i)], j - i);
        i = j;
      }
    }
  }
  return out;
}

bool writePcxFile(const std::string& path, const Vga& vga) {
  const auto bytes = encodePcx(vga);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream, so a write that fails only then still shows in the returned state.
  // If the file could not be opened, the result is false too.
  out.close();
  return static_cast<bool>(out);
}

void showPcx(Vga& vga, const PcxImage& image) {
  vga.setMode(Vga::kGraphics640x480x16);
  vga.setPalette(image.palette);
  // Clipped to the screen as well as to the picture; pixels must hold width * height entries.
  for (int y = 0; y < image.height && y < Vga::kHeight; ++y)
    for (int x = 0; x < image.width && x < Vga::kWidth; ++x)
      vga.setPixel(x, y, image.pixels[static_cast<std::size_t>(y) * image.width + x]);
}

}  // namespace blax
