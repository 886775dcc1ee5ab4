#!/usr/bin/env python3
"""Packs a BMP file into the programs' picture resource: the file's headers
(and colour table) as they stand, then its pixels in runs: a count byte c
below 128 puts the c+1 pixels that follow, c from 128 repeats the one pixel
that follows c-126 times. The loader unpacks it to the very same file.
Run: python3 scripts/pack-picture.py in.bmp out.pak
"""
import struct
import sys


def pack(bmp):
    size, = struct.unpack_from("<I", bmp, 2)
    offset, = struct.unpack_from("<I", bmp, 10)
    bits, = struct.unpack_from("<H", bmp, 28)
    unit = max(1, bits // 8)
    assert size == len(bmp) and (size - offset) % unit == 0, "a BMP file whole, in whole pixels"
    pixels = [bmp[i:i + unit] for i in range(offset, size, unit)]
    out = bytearray(bmp[:offset])
    i = 0
    while i < len(pixels):
        run = 1
        while i + run < len(pixels) and run < 129 and pixels[i + run] == pixels[i]:
            run += 1
        if run >= 2:
            out.append(126 + run)
            out += pixels[i]
            i += run
            continue
        start = i
        while i < len(pixels) and i - start < 128 and not (i + 1 < len(pixels) and pixels[i + 1] == pixels[i]):
            i += 1
        if i == start:
            i += 1
        out.append(i - start - 1)
        for p in pixels[start:i]:
            out += p
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        packed = pack(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(packed)
