#!/usr/bin/env python3
"""Draws the editing screen's icons as white line art on transparent pictures.

Run from anywhere: python3 assets/icons/draw.py
It rewrites assets/icons/*.png (128 x 128, straight alpha). Only the standard library is used;
the output is committed. The screen tints the white (the highlighted tool icon turns pink), so
every icon is pure white and its shape lives in the alpha channel.

Each icon is a signed distance field in a 24-unit grid (x right, y down, like most icon sets),
stroked or filled, with one-pixel analytic anti-aliasing. Strokes are 2 units wide with round
ends, so every icon has the same weight.
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))
SIZE = 128
GRID = 24.0
STROKE = 1.0  # half of the stroke width, in grid units


def write_png(path, w, h, alpha):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            a = int(max(0.0, min(1.0, alpha[y * w + x])) * 255 + 0.5)
            raw.extend((255, 255, 255, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# --------------------------------------------------------------------------------------------
# Distance functions (grid units; negative inside)


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def line(*pts):
    """A polyline stroke through the points."""
    def d(x, y):
        return min(seg(x, y, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1])
                   for i in range(len(pts) - 1)) - STROKE
    return d


def closed(*pts):
    return line(*(pts + (pts[0],)))


def circle(cx, cy, r):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - STROKE


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box_sdf(x, y, cx, cy, hw, hh, r):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def rrect(cx, cy, w, h, r):
    """The outline of a rounded rectangle."""
    return lambda x, y: abs(box_sdf(x, y, cx, cy, w / 2, h / 2, r)) - STROKE


def filled_rrect(cx, cy, w, h, r):
    return lambda x, y: box_sdf(x, y, cx, cy, w / 2, h / 2, r)


def polygon(*pts):
    """A filled convex or concave polygon (even-odd), with slightly rounded corners."""
    def d(x, y):
        dist = min(seg(x, y, *pts[i], *pts[(i + 1) % len(pts)]) for i in range(len(pts)))
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return (-dist if inside else dist) - 0.35
    return d


def arc(cx, cy, r, a0, a1):
    """A stroke along a circle from angle a0 to a1 (degrees, 0 = right, clockwise on screen)."""
    def d(x, y):
        ang = math.degrees(math.atan2(y - cy, x - cx))
        lo, hi = a0, a1
        a = ang
        while a < lo:
            a += 360
        while a > lo + 360:
            a -= 360
        if a <= hi:
            return abs(math.hypot(x - cx, y - cy) - r) - STROKE
        ends = [(cx + r * math.cos(math.radians(t)), cy + r * math.sin(math.radians(t))) for t in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - STROKE
    return d


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b, gap=0.0):
    """a without b (and a gap of `gap` units around b)."""
    return lambda x, y: max(a(x, y), -(b(x, y) - gap))


def sparkle(cx, cy, r):
    """A four-pointed star, filled."""
    k = r * 0.28
    return polygon((cx, cy - r), (cx + k, cy - k), (cx + r, cy), (cx + k, cy + k),
                   (cx, cy + r), (cx - k, cy + k), (cx - r, cy), (cx - k, cy - k))


# --------------------------------------------------------------------------------------------
# The icons

ICONS = {
    # A large sparkle and two small ones.
    "particles": union(sparkle(10, 13, 7.5), sparkle(18.5, 5.5, 3.2), sparkle(18.5, 18.5, 2.6)),
    # Five bars of different heights on a base line.
    "equalizer": union(*[line((x, 20), (x, 20 - h)) for x, h in ((4, 6), (8, 12), (12, 16), (16, 9), (20, 13))]),
    # A picture frame: an outer and an inner rounded rectangle.
    "frames": union(rrect(12, 12, 18, 18, 2.5), rrect(12, 12, 10, 10, 1.0)),
    # Two stacked layers (rhombi), the upper one whole.
    "overlay": union(closed((12, 3.5), (21, 8.5), (12, 13.5), (3, 8.5)),
                     line((3, 13), (12, 18), (21, 13))),
    # Three overlapping circles: colour mixing.
    "filter": union(circle(12, 8.5, 5.2), circle(8.2, 15, 5.2), circle(15.8, 15, 5.2)),
    # Two cards, the front one sliding in over the back one, with an arrow.
    "transitions": union(rrect(9.5, 14, 12, 13, 2), subtract(rrect(15, 9.5, 12, 13, 2), filled_rrect(9.5, 14, 12, 13, 2), 1.6)),
    # A picture: frame, mountains, sun.
    "gallery": union(rrect(12, 12, 19, 17, 2.5), line((4, 17.5), (9, 12), (13, 16), (15.5, 13.5), (20, 18)),
                     disc(16, 8, 1.8)),
    # A film camera: body and lens.
    "video": union(rrect(9.5, 12, 14, 11, 2.5), closed((17, 10), (21.5, 7.5), (21.5, 16.5), (17, 14))),
    # A serif-less capital T.
    "text": union(line((5, 5.5), (19, 5.5)), line((12, 5.5), (12, 19.5)), line((5, 5.5), (5, 7.5)),
                  line((19, 5.5), (19, 7.5)), line((9.5, 19.5), (14.5, 19.5))),
    # A speaker with sound waves.
    "sound": union(polygon((3, 9), (7, 9), (12, 4.5), (12, 19.5), (7, 15), (3, 15)),
                   arc(12.5, 12, 4.2, -50, 50), arc(12.5, 12, 8.0, -50, 50)),
    # A speaker with a cross.
    "mute": union(polygon((3, 9), (7, 9), (12, 4.5), (12, 19.5), (7, 15), (3, 15)),
                  line((15.5, 9), (21, 15)), line((21, 9), (15.5, 15))),
    # A music note: two heads joined by a beam.
    "audio": union(disc(6.8, 17.5, 2.8), disc(17.2, 15.5, 2.8), line((9, 17.5), (9, 5.5), (19.4, 3.5), (19.4, 15.5)),
                   line((9, 9.0), (19.4, 7.0))),
    # A download arrow into a tray.
    "save": union(line((12, 3.5), (12, 14.5)), line((7.5, 10), (12, 14.5), (16.5, 10)),
                  line((4, 14.5), (4, 19.5), (20, 19.5), (20, 14.5))),
    "close": union(line((6, 6), (18, 18)), line((18, 6), (6, 18))),
    "play": polygon((8, 4.5), (19.5, 12), (8, 19.5)),
    "chevron": line((5, 9), (12, 16), (19, 9)),
    # A house.
    "home": union(line((3.5, 11.5), (12, 4), (20.5, 11.5)), line((6, 9.5), (6, 20), (18, 20), (18, 9.5)),
                  line((10, 20), (10, 14), (14, 14), (14, 20))),
    # Three quarters of a ring: the waiting spinner (turned by the screen).
    "spinner": arc(12, 12, 8.5, 0, 270),
    # A check mark.
    "check": line((5, 12.5), (10, 17.5), (19, 7)),
}


def render(name, shape):
    unit = SIZE / GRID  # pixels per grid unit
    alpha = []
    for py in range(SIZE):
        for px in range(SIZE):
            x = (px + 0.5) / unit
            y = (py + 0.5) / unit
            d = shape(x, y) * unit  # in pixels
            alpha.append(max(0.0, min(1.0, 0.5 - d)))
    write_png(os.path.join(ROOT, name + ".png"), SIZE, SIZE, alpha)


def main():
    for name, shape in ICONS.items():
        render(name, shape)


if __name__ == "__main__":
    main()
