#!/usr/bin/env python3
"""Draws the launcher's icons and pictures into launcher/res/.

Standard library only. Every shape is a coverage function sampled on a
supersampled grid, so edges come out anti-aliased at every size. Run it from
anywhere: python3 scripts/gen-art.py
"""
import math
import os
import struct
import zlib

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "launcher", "res")
SS = 4  # samples per pixel along each axis

# Palette shared by every picture.
BLUE_TOP = (64, 150, 245)
BLUE_BOTTOM = (20, 78, 190)
RIM_BLUE = (12, 52, 140)
GREY_TOP = (172, 178, 186)
GREY_BOTTOM = (112, 118, 128)
RIM_GREY = (82, 88, 98)
WHITE = (255, 255, 255)
ORANGE = (255, 150, 40)
RED = (222, 62, 50)
NAVY = (10, 28, 70)


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


class Canvas:
    """Straight (not premultiplied) RGBA floats, 0..1 alpha, top row first."""

    def __init__(self, w, h, fill=(0, 0, 0, 0.0)):
        self.w, self.h = w, h
        self.px = [[list(fill) for _ in range(w)] for _ in range(h)]

    def paint(self, coverage, colour, scale=1.0):
        """coverage(x, y) -> bool in pixel units; colour: rgb tuple or f(x, y) -> rgb."""
        step = 1.0 / SS
        for py in range(self.h):
            for px in range(self.w):
                hits = 0
                for sy in range(SS):
                    y = py + (sy + 0.5) * step
                    for sx in range(SS):
                        if coverage(px + (sx + 0.5) * step, y):
                            hits += 1
                if not hits:
                    continue
                a = hits / (SS * SS) * scale
                c = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                self.blend(px, py, c, a)

    def blend(self, x, y, c, a):
        d = self.px[y][x]
        da = d[3]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i in range(3):
            d[i] = (c[i] * a + d[i] * da * (1 - a)) / oa
        d[3] = oa

    def fill(self, colour):
        for y in range(self.h):
            for x in range(self.w):
                c = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                self.px[y][x] = [c[0], c[1], c[2], 1.0]

    def rgba_bytes(self, y):
        row = self.px[y]
        out = []
        for r, g, b, a in row:
            out.append((clamp(r), clamp(g), clamp(b), clamp(a * 255)))
        return out


def clamp(v):
    return max(0, min(255, int(round(v))))


# ---- shapes (coverage functions) ----

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        n = len(points)
        hit = False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        qx = max(x0 + r - x, 0, x - (x1 - r))
        qy = max(y0 + r - y, 0, y - (y1 - r))
        return qx * qx + qy * qy <= r * r
    return inside


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0 if L == 0 else max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / L))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def strokes(polylines, width):
    """Round-capped strokes along polylines (lists of points)."""
    segs = []
    for line in polylines:
        for i in range(len(line) - 1):
            segs.append((*line[i], *line[i + 1]))
    half = width / 2
    xs = [p[0] for s in segs for p in ((s[0], s[1]), (s[2], s[3]))]
    ys = [p[1] for s in segs for p in ((s[0], s[1]), (s[2], s[3]))]
    bx0, bx1, by0, by1 = min(xs) - half, max(xs) + half, min(ys) - half, max(ys) + half

    def inside(x, y):
        if x < bx0 or x > bx1 or y < by0 or y > by1:
            return False
        return any(seg_dist(x, y, *s) <= half for s in segs)
    return inside


def rounded_triangle(cx, cy, size, radius):
    """A play triangle pointing right, corners rounded by radius."""
    pts = [(cx - size * 0.42, cy - size * 0.5), (cx + size * 0.58, cy), (cx - size * 0.42, cy + size * 0.5)]
    core = polygon(pts)
    edges = strokes([pts + [pts[0]]], 2 * radius)
    # Shrink the triangle by the radius, then grow it back with round strokes.
    gx = sum(p[0] for p in pts) / 3
    gy = sum(p[1] for p in pts) / 3
    k = 1 - radius / (size * 0.33)
    inner = [(gx + (p[0] - gx) * k, gy + (p[1] - gy) * k) for p in pts]
    inner_core = polygon(inner)
    inner_edges = strokes([inner + [inner[0]]], 2 * radius)
    del core, edges
    return lambda x, y: inner_core(x, y) or inner_edges(x, y)


def arc(cx, cy, rx, ry, a0, a1, n=24):
    """Points of an elliptic arc, angles in degrees, 0 = right, counter-clockwise on screen."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy - ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# ---- the badge: round, with a play mark (active) or greyed with a pause mark ----

def badge(size, active, overlay=True):
    c = Canvas(size, size)
    s = size / 32.0
    cx = cy = size / 2
    r = size / 2 - 0.6 * s
    top, bottom, rim = (BLUE_TOP, BLUE_BOTTOM, RIM_BLUE) if active else (GREY_TOP, GREY_BOTTOM, RIM_GREY)
    c.paint(circle(cx, cy, r), rim)
    grad = lambda x, y: lerp(top, bottom, max(0, min(1, (y - (cy - r)) / (2 * r))))
    c.paint(circle(cx, cy, r - max(1.0, 1.4 * s)), grad)
    # soft highlight on the upper half
    c.paint(lambda x, y: circle(cx, cy - r * 0.35, r * 0.72)(x, y) and circle(cx, cy, r - 1.6 * s)(x, y),
            WHITE, 0.16)
    if active:
        c.paint(rounded_triangle(cx + 0.6 * s, cy, 15.5 * s, 1.6 * s), WHITE)
        # two speed streaks behind the mark
        c.paint(strokes([[(cx - 11.5 * s, cy - 3.2 * s), (cx - 8.2 * s, cy - 3.2 * s)],
                         [(cx - 11.5 * s, cy + 3.2 * s), (cx - 8.2 * s, cy + 3.2 * s)]], 1.9 * s), ORANGE)
    else:
        if overlay and size >= 24:
            c.paint(rounded_triangle(cx - 0.5 * s, cy - 0.5 * s, 14 * s, 1.6 * s), (222, 226, 232))
            ox, oy, orr = size - 8.2 * s, size - 8.2 * s, 7.6 * s
            c.paint(circle(ox, oy, orr + 1.1 * s), (250, 250, 250))
            c.paint(circle(ox, oy, orr), RED)
            c.paint(round_rect(ox - 3.4 * s, oy - 3.8 * s, ox - 0.9 * s, oy + 3.8 * s, 0.6 * s), WHITE)
            c.paint(round_rect(ox + 0.9 * s, oy - 3.8 * s, ox + 3.4 * s, oy + 3.8 * s, 0.6 * s), WHITE)
        else:
            c.paint(round_rect(cx - 6 * s, cy - 7.5 * s, cx - 1.6 * s, cy + 7.5 * s, 1.2 * s), WHITE)
            c.paint(round_rect(cx + 1.6 * s, cy - 7.5 * s, cx + 6 * s, cy + 7.5 * s, 1.2 * s), WHITE)
    return c


# ---- the clock of the start-up delay window ----

def clock(size):
    c = Canvas(size, size)
    s = size / 48.0
    cx = cy = size / 2
    r = size / 2 - 1.5 * s
    c.paint(circle(cx + 0.8 * s, cy + 1.2 * s, r), (0, 0, 0), 0.25)  # shadow
    c.paint(circle(cx, cy, r), RIM_BLUE)
    c.paint(circle(cx, cy, r - 1.2 * s), lambda x, y: lerp(BLUE_TOP, BLUE_BOTTOM, (y - cy + r) / (2 * r)))
    face = r - 4.2 * s
    c.paint(circle(cx, cy, face), lambda x, y: lerp((255, 255, 255), (222, 232, 246), (y - cy + face) / (2 * face)))
    marks = []
    for i in range(12):
        a = math.radians(i * 30)
        r0 = face - (4.2 if i % 3 == 0 else 2.6) * s
        r1 = face - 1.3 * s
        marks.append([(cx + r0 * math.sin(a), cy - r0 * math.cos(a)), (cx + r1 * math.sin(a), cy - r1 * math.cos(a))])
    c.paint(strokes(marks, 1.5 * s), (60, 70, 90))
    # hands at five past two minus a bit: a friendly, readable angle
    ha, ma = math.radians(60), math.radians(300)
    c.paint(strokes([[(cx, cy), (cx + 8.5 * s * math.sin(ha), cy - 8.5 * s * math.cos(ha))]], 2.8 * s), NAVY)
    c.paint(strokes([[(cx, cy), (cx + 13 * s * math.sin(ma), cy - 13 * s * math.cos(ma))]], 2.0 * s), NAVY)
    sa = math.radians(160)
    c.paint(strokes([[(cx - 3 * s * math.sin(sa), cy + 3 * s * math.cos(sa)),
                      (cx + 14 * s * math.sin(sa), cy - 14 * s * math.cos(sa))]], 1.0 * s), ORANGE)
    c.paint(circle(cx, cy, 2.0 * s), ORANGE)
    return c


# ---- a small stroke font for the banner's word ----

def glyphs(x0, base, h):
    """Polylines of "Startivella" from x0 on a baseline, x-height h*0.55; returns (lines, end x)."""
    xh = h * 0.56
    lines = []
    x = x0

    def o_shape(cx, top, bot, rx):
        return arc(cx, (top + bot) / 2, rx, (bot - top) / 2, 0, 360, 40)

    # S
    w = h * 0.56
    top, bot = base - h, base
    mid = (top + bot) / 2
    ry = (mid - top) / 2
    lines.append(arc(x + w / 2, top + ry, w / 2, ry, 25, 270, 24) + arc(x + w / 2, mid + ry, w / 2, ry, 90, -155, 24)[1:])
    x += w + h * 0.16
    # t
    lines.append([(x + h * 0.12, base - h * 0.86), (x + h * 0.12, base - h * 0.1)] +
                 arc(x + h * 0.27, base - h * 0.12, h * 0.15, h * 0.1, 180, 300, 8)[1:])
    lines.append([(x, base - xh), (x + h * 0.32, base - xh)])
    x += h * 0.40
    # a
    w = h * 0.42
    lines.append(o_shape(x + w / 2, base - xh, base, w / 2))
    lines.append([(x + w, base - xh), (x + w, base)])
    x += w + h * 0.16
    # r
    lines.append([(x, base - xh), (x, base)])
    lines.append(arc(x + h * 0.26, base - xh + h * 0.26, h * 0.26, h * 0.26, 180, 80, 12))
    x += h * 0.38
    # t
    lines.append([(x + h * 0.12, base - h * 0.86), (x + h * 0.12, base - h * 0.1)] +
                 arc(x + h * 0.27, base - h * 0.12, h * 0.15, h * 0.1, 180, 300, 8)[1:])
    lines.append([(x, base - xh), (x + h * 0.32, base - xh)])
    x += h * 0.42
    # i
    lines.append([(x, base - xh), (x, base)])
    lines.append([(x, base - h * 0.86), (x, base - h * 0.85)])
    x += h * 0.20
    # v
    w = h * 0.44
    lines.append([(x, base - xh), (x + w / 2, base), (x + w, base - xh)])
    x += w + h * 0.14
    # e
    w = h * 0.46
    ecx, ecy, erx, ery = x + w / 2, base - xh / 2, w / 2, xh / 2
    lines.append([(x, ecy), (x + w, ecy)] + arc(ecx, ecy, erx, ery, 0, 310, 30)[1:])
    x += w + h * 0.16
    # l l
    for _ in range(2):
        lines.append([(x, base - h), (x, base)])
        x += h * 0.20
    x += h * 0.02
    # a
    w = h * 0.42
    lines.append(o_shape(x + w / 2, base - xh, base, w / 2))
    lines.append([(x + w, base - xh), (x + w, base)])
    x += w
    return lines, x


def splash():
    w, h = 156, 66
    c = Canvas(w, h)

    def bg(x, y):
        t = max(0, min(1, 0.75 * x / w + 0.25 * y / h))
        return lerp((8, 22, 58), (30, 96, 200), t ** 1.4)
    c.fill(bg)
    # a few faint rising arcs for depth
    for k, alpha in ((0, 0.10), (1, 0.07), (2, 0.05)):
        pts = arc(w * 1.05, h * 1.9, w * (0.95 - k * 0.12), h * (1.55 - k * 0.2), 100, 170, 40)
        c.paint(strokes([pts], 1.3), WHITE, alpha)
    # the badge at the top left
    b = badge(22, True)
    for yy in range(22):
        for xx in range(22):
            r, g, bb, a = b.px[yy][xx]
            if a > 0:
                c.blend(6 + xx, 5 + yy, (r, g, bb), a)
    # the word, with a soft shadow
    lines, end = glyphs(0, 0, 1)
    scale = 22.0
    width = end * scale
    ox = (w - width) / 2
    base = 55.0
    lines, _ = glyphs(ox, base, scale)
    shadow = [[(px + 0.9, py + 1.1) for px, py in line] for line in lines]
    c.paint(strokes(shadow, 3.2), (0, 0, 0), 0.45)
    c.paint(strokes(lines, 2.8), lambda x, y: lerp((255, 255, 255), (214, 230, 255), (y - 33) / 22))
    # an orange launch streak under the word
    c.paint(strokes([[(ox + 2, 60.2), (ox + width * 0.62, 60.2)]], 1.6), ORANGE, 0.95)
    return c


# ---- file writers ----

def bmp32(canvas):
    w, h = canvas.w, canvas.h
    rows = []
    for y in range(h - 1, -1, -1):
        rows.append(b"".join(struct.pack("BBBB", b, g, r, a) for r, g, b, a in canvas.rgba_bytes(y)))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + data


def bmp24(canvas):
    w, h = canvas.w, canvas.h
    pad = (4 - (w * 3) % 4) % 4
    rows = []
    for y in range(h - 1, -1, -1):
        rows.append(b"".join(struct.pack("BBB", b, g, r) for r, g, b, _ in canvas.rgba_bytes(y)) + b"\0" * pad)
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + data


def quantise(canvas, colours=256):
    """Median-cut palette, then Floyd-Steinberg dithering: (palette, rows of indexes)."""
    w, h = canvas.w, canvas.h
    pixels = [tuple(canvas.rgba_bytes(y)[x][:3]) for y in range(h) for x in range(w)]
    boxes = [sorted(set(pixels))]
    while len(boxes) < colours:
        boxes.sort(key=lambda b: max(max(p[i] for p in b) - min(p[i] for p in b) for i in range(3)) if len(b) > 1 else -1)
        box = boxes.pop()
        if len(box) < 2:
            boxes.append(box)
            break
        axis = max(range(3), key=lambda i: max(p[i] for p in box) - min(p[i] for p in box))
        box.sort(key=lambda p: p[axis])
        mid = len(box) // 2
        boxes += [box[:mid], box[mid:]]
    palette = [tuple(sum(p[i] for p in b) // len(b) for i in range(3)) for b in boxes]
    cache = {}

    def nearest(c):
        key = tuple(clamp(v) for v in c)
        if key not in cache:
            cache[key] = min(range(len(palette)), key=lambda i: sum((palette[i][k] - key[k]) ** 2 for k in range(3)))
        return cache[key]
    work = [[list(pixels[y * w + x]) for x in range(w)] for y in range(h)]
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            old = work[y][x]
            i = nearest(old)
            row.append(i)
            err = [old[k] - palette[i][k] for k in range(3)]
            for dx, dy, f in ((1, 0, 7 / 16), (-1, 1, 3 / 16), (0, 1, 5 / 16), (1, 1, 1 / 16)):
                if 0 <= x + dx < w and y + dy < h:
                    for k in range(3):
                        work[y + dy][x + dx][k] += err[k] * f
        rows.append(row)
    return palette, rows


def bmp8(canvas):
    w, h = canvas.w, canvas.h
    palette, rows = quantise(canvas)
    pad = (4 - w % 4) % 4
    data = b"".join(bytes(rows[y]) + b"\0" * pad for y in range(h - 1, -1, -1))
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 2835, 2835, len(palette), 0)
    off = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off)
    return head + info + table + data


def png(canvas):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in canvas.rgba_bytes(y)) for y in range(canvas.h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(canvases):
    """Sizes up to 32 as bitmaps (every API reads those), larger ones PNG-compressed."""
    images = []
    for cv in canvases:
        w, h = cv.w, cv.h
        if w > 32:
            images.append((w, h, png(cv)))
            continue
        xor = b"".join(b"".join(struct.pack("BBBB", b, g, r, a) for r, g, b, a in cv.rgba_bytes(y))
                       for y in range(h - 1, -1, -1))
        stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(stride)
            for x, (_, _, _, a) in enumerate(cv.rgba_bytes(y)):
                if a == 0:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append((w, h, info + xor + bytes(mask)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for w, h, data in images:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def write(name, data):
    with open(os.path.join(RES, name), "wb") as f:
        f.write(data)


def main():
    write("startivella.ico", ico([badge(s, True) for s in (16, 20, 24, 32, 48)]))
    write("tray_active.ico", ico([badge(s, True) for s in (16, 24, 32)]))
    write("tray_inactive.ico", ico([badge(s, False) for s in (16, 24, 32)]))
    write("info.bmp", bmp32(badge(32, True)))
    write("tempo.bmp", bmp32(clock(48)))
    write("splash.bmp", bmp8(splash()))


if __name__ == "__main__":
    main()
