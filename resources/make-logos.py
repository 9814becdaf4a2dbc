#!/usr/bin/env python3
"""Draws the logo button's four images (lumo.png, lumoOn.png, lu32.png, lu32-logo.png).

The art is a lens ring with a pupil and, on the large logo, a word bar below it; the normal
images are a light grey, the highlighted ones a warm amber. Run from this folder to redraw.
"""
import math
import struct
import zlib

SAMPLES = 4  # per axis, for antialiased edges


def coverage(inside, x, y):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def ring_and_pupil(cx, cy, outer, inner, pupil):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        return inner <= d <= outer or d <= pupil
    return inside


def rounded_bar(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        nx = min(max(x, left + radius), right - radius)
        ny = min(max(y, top + radius), bottom - radius)
        return math.hypot(x - nx, y - ny) <= radius
    return inside


def write_png(path, width, height, colour, shapes):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            a = max(coverage(s, x, y) for s in shapes)
            rows += bytes(colour) + bytes([round(255 * a)])
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


NORMAL = (222, 222, 222)
ACTIVE = (255, 196, 72)

large = [ring_and_pupil(51, 52, 38, 29, 11), rounded_bar(22, 103, 80, 111, 4)]
small = [ring_and_pupil(16, 16, 14, 10, 4.5)]

write_png("lumo.png", 102, 126, NORMAL, large)
write_png("lumoOn.png", 102, 126, ACTIVE, large)
write_png("lu32-logo.png", 32, 32, NORMAL, small)
write_png("lu32.png", 32, 32, ACTIVE, small)
