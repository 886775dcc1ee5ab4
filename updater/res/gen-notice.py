#!/usr/bin/env python3
"""Draws the updater's notice picture (200 x 114) into updater/res/notice.bmp,
with the shapes and writers of scripts/gen-art.py. Run: python3 updater/res/gen-notice.py
"""
import os
import runpy
import types

HERE = os.path.dirname(os.path.abspath(__file__))
art = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "..", "..", "scripts", "gen-art.py")))


def notice():
    w, h = 200, 114
    c = art.Canvas(w, h)
    # A light card: the text stands on its right part in black.
    c.fill(lambda x, y: art.lerp((250, 252, 255), (218, 232, 250), y / h))
    # Frame and a blue band on the left, where the badge sits.
    c.paint(lambda x, y: x < 66, lambda x, y: art.lerp(art.BLUE_TOP, art.BLUE_BOTTOM, y / h))
    c.paint(lambda x, y: x < 1.2 or x > w - 1.2 or y < 1.2 or y > h - 1.2, art.RIM_BLUE)
    # A white disc with a downward arrow: a download ready to install.
    c.paint(art.circle(33, 48, 22), art.WHITE)
    c.paint(art.strokes([[(33, 33), (33, 58)], [(23, 49), (33, 59), (43, 49)]], 5.0), art.BLUE_BOTTOM)
    c.paint(art.strokes([[(22, 84), (44, 84)]], 3.0), art.WHITE, 0.95)
    c.paint(art.strokes([[(26, 92), (40, 92)]], 2.0), art.ORANGE, 0.95)
    return c


if __name__ == "__main__":
    with open(os.path.join(HERE, "notice.bmp"), "wb") as f:
        f.write(art.bmp24(notice()))
