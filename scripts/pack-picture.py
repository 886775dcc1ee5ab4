#!/usr/bin/env python3
"""Packs a BMP file into the programs' picture resource: the file's headers
(and colour table) as they stand, then its pixels deflated (RFC 1951, no
header nor check sum). The loader unpacks it to the very same file.
Run: python3 scripts/pack-picture.py in.bmp out.pak
"""
import struct
import sys
import zlib


def pack(bmp):
    size, = struct.unpack_from("<I", bmp, 2)
    offset, = struct.unpack_from("<I", bmp, 10)
    assert size == len(bmp) and offset <= size, "a BMP file whole"
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return bmp[:offset] + deflate.compress(bmp[offset:]) + deflate.flush()


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        packed = pack(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(packed)
