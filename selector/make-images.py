#!/usr/bin/env python3
"""Draws the selector's images: the window icons set16.png and set32.png (the amber lens ring
of the viewer's icon with a tick over its lower right) and headerLogo.png, the lens at 64
pixels for the dialog's header. Run from this folder to redraw."""
import math
import struct
import zlib

SAMPLES = 4
AMBER = (255, 196, 72)
GREEN = (96, 200, 96)


def lens(size):
    c = size / 2
    outer, inner, pupil = size * 14 / 32, size * 10 / 32, size * 4.5 / 32

    def inside(x, y):
        d = math.hypot(x - c, y - c)
        return inner <= d <= outer or d <= pupil
    return inside


def near_segment(x, y, a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width / 2


def tick(size):
    s = size / 32
    a, b, c = (17 * s, 23 * s), (22 * s, 28 * s), (30 * s, 17 * s)
    return lambda x, y: near_segment(x, y, a, b, 4 * s) or near_segment(x, y, b, c, 4 * s)


def write_png(path, size, layers):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            pixel = (0, 0, 0, 0)
            for colour, inside in layers:
                hits = sum(inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                           for sy in range(SAMPLES) for sx in range(SAMPLES))
                alpha = hits / SAMPLES ** 2
                if alpha > 0:
                    pixel = tuple(round(c * alpha + p * (1 - alpha)) for c, p in zip(colour, pixel[:3])) \
                        + (round(255 * alpha + pixel[3] * (1 - alpha)),)
            rows += bytes(pixel)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


for n in (16, 32):
    write_png("set%d.png" % n, n, [(AMBER, lens(n)), (GREEN, tick(n))])
write_png("headerLogo.png", 64, [(AMBER, lens(64))])
