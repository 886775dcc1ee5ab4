#!/usr/bin/env python3
"""Packs an icon file for the programs' resources: each uncompressed 32-bit
frame becomes a PNG frame of the very same pixels (colour and alpha; where a
frame has no alpha at all, its mask gives it), which Windows reads as well.
Other frames are kept as they stand. Every size stays.
Run: python3 scripts/pack-icon.py in.ico out.ico
"""
import struct
import sys
import zlib


def png(width, height, rgba_rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def frame_to_png(data):
    if data.startswith(b"\x89PNG"):
        return data
    header, width, height2, planes, bits = struct.unpack_from("<IiiHH", data)
    height = height2 // 2
    if header != 40 or bits != 32 or planes != 1:
        return data
    colour = data[header:header + width * height * 4]
    stride = (width + 31) // 32 * 4
    mask = data[header + width * height * 4:header + width * height * 4 + stride * height]
    any_alpha = any(colour[i] for i in range(3, len(colour), 4))
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up in the frame
        row = bytearray()
        for x in range(width):
            b, g, r, a = colour[(y * width + x) * 4:(y * width + x) * 4 + 4]
            if not any_alpha:
                a = 0 if mask[y * stride + x // 8] & (0x80 >> (x % 8)) else 255
            row += bytes((r, g, b, a))
        rows.append(bytes(row))
    return png(width, height, rows)


def pack(ico):
    reserved, kind, count = struct.unpack_from("<HHH", ico)
    assert reserved == 0 and kind == 1, "an icon file"
    entries, frames = [], []
    for i in range(count):
        w, h, colours, res, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        frames.append(frame_to_png(ico[offset:offset + size]))
        entries.append((w, h, colours, res, planes, bits))
    out = bytearray(struct.pack("<HHH", 0, 1, count))
    offset = 6 + 16 * count
    for (w, h, colours, res, planes, bits), frame in zip(entries, frames):
        out += struct.pack("<BBBBHHII", w, h, colours, res, planes, bits, len(frame), offset)
        offset += len(frame)
    for frame in frames:
        out += frame
    return bytes(out)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        packed = pack(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(packed)
