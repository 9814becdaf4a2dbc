#!/usr/bin/env python3
"""Draws the plug-in's service icons, facebook16.png and facebook24.png: a white upload arrow over
a tray on a blue rounded square, our own plain glyph. Run from this folder to redraw.
"""
import math
import struct
import zlib

SAMPLES = 5  # per axis, for antialiased edges
BLUE = (59, 89, 152)


def rounded_square(size, radius):
    def inside(x, y):
        cx = min(max(x, radius), size - radius)
        cy = min(max(y, radius), size - radius)
        return math.hypot(x - cx, y - cy) <= radius
    return inside


def glyph(size):
    """The arrow and the tray in a unit box scaled to the icon."""
    s = size / 16.0
    def inside(x, y):
        u, v = x / s, y / s
        shaft = 7 <= u <= 9 and 5.5 <= v <= 10.5
        head = 3 <= v <= 7 and abs(u - 8) <= (v - 3) * 1.1
        tray = 3.5 <= u <= 12.5 and 11.5 <= v <= 13
        return shaft or head or tray
    return inside


def coverage(shape, x, y):
    hits = sum(shape(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
               for i in range(SAMPLES) for j in range(SAMPLES))
    return hits / (SAMPLES * SAMPLES)


def png(path, size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def icon(path, size):
    square = rounded_square(size, size / 6.0)
    arrow = glyph(size)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            back = coverage(square, x, y)
            white = coverage(arrow, x, y)
            colour = [round(c * (1 - white) + 255 * white) for c in BLUE]
            row += colour + [round(255 * back)]
        rows.append(row)
    png(path, size, rows)


icon("facebook16.png", 16)
icon("facebook24.png", 24)
