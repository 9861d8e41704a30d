#!/usr/bin/env python3
"""icon_pixels.py PNG HEADER: writes the pixels of an 8-bit RGBA PNG (as rsvg-convert makes
them) into a C++ header, as the window's icon: kWindowIconSize and kWindowIconPixels, one
0xAARRGGBB value per pixel, row by row."""

import struct
import sys
import zlib


def rows_of(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("icon_pixels: %s is no PNG" % sys.argv[1])
    at, data, header = 8, b"", None
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit("icon_pixels: %s is not 8-bit RGBA without interlacing" % sys.argv[1])
    raw, stride, rows, previous = zlib.decompress(data), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, rows


def main():
    with open(sys.argv[1], "rb") as f:
        width, height, rows = rows_of(f.read())
    if width != height:
        sys.exit("icon_pixels: the icon is not square")
    values = []
    for line in rows:
        for x in range(0, len(line), 4):
            r, g, b, a = line[x:x + 4]
            values.append("0x%02x%02x%02x%02xu" % (a, r, g, b))
    with open(sys.argv[2], "w") as out:
        out.write("#pragma once\n// Made at build time from data/desktop/blax.svg.\n\n"
                  "#include <cstdint>\n\n"
                  "inline constexpr int kWindowIconSize = %d;\n"
                  "inline constexpr std::uint32_t kWindowIconPixels[] = {\n" % width)
        for i in range(0, len(values), 8):
            out.write("    " + ", ".join(values[i:i + 8]) + ",\n")
        out.write("};\n")


if __name__ == "__main__":
    main()
