#!/usr/bin/env python3
"""Writes a resource script whose icons share their identical frames: each
`NAME ICON "file.ico"` line becomes the icon's group (NAME, type 14) and its
frames (type 3, numbered from 1), each distinct frame stored once, whichever
icons show it. Windows finds the same icons, of the same sizes and pixels.
The rest of the script is copied as it stands; the group files are written
beside the output.
Run: python3 scripts/share-icon-frames.py in.rc out.rc
"""
import os
import re
import struct
import sys

ICON_LINE = re.compile(r'^(\w+)\s+ICON\s+"([^"]+)"\s*$')


def share(script, folder):
    frames = {}  # frame's bytes -> its number
    lines, frame_lines = [], []
    for line in script.splitlines():
        match = ICON_LINE.match(line)
        if not match:
            lines.append(line)
            continue
        name, path = match.groups()
        with open(path, "rb") as f:
            ico = f.read()
        reserved, kind, count = struct.unpack_from("<HHH", ico)
        assert reserved == 0 and kind == 1, "an icon file: " + path
        group = bytearray(struct.pack("<HHH", 0, 1, count))
        for i in range(count):
            w, h, colours, res, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
            frame = ico[offset:offset + size]
            if frame not in frames:
                frames[frame] = len(frames) + 1
                frame_path = os.path.join(folder, "icon-frame-%d.bin" % frames[frame])
                with open(frame_path, "wb") as f:
                    f.write(frame)
                frame_lines.append('%d 3 "%s"' % (frames[frame], frame_path))
            group += struct.pack("<BBBBHHIH", w, h, colours, res, planes, bits, size, frames[frame])
        group_path = os.path.join(folder, name + ".icon-group")
        with open(group_path, "wb") as f:
            f.write(group)
        lines.append('%s 14 "%s"' % (name, group_path))
    return "\n".join(lines + frame_lines) + "\n"


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        text = share(f.read(), os.path.dirname(os.path.abspath(sys.argv[2])))
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(text)
