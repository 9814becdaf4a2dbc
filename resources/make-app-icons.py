#!/usr/bin/env python3
"""Draws the small program icons lu16.png and lu20.png: the amber lens ring with its pupil of
lu32.png at 16 and 20 pixels; and the desktop's icon sizes that the program's images lack, with
the drawing as SVG, into icons/. Run from this folder to redraw."""
import math
import struct
import zlib

SAMPLES = 4
AMBER = (255, 196, 72)


def lens(size):
    c = size / 2
    outer, inner, pupil = size * 14 / 32, size * 10 / 32, size * 4.5 / 32

    def inside(x, y):
        d = math.hypot(x - c, y - c)
        return inner <= d <= outer or d <= pupil
    return inside


def write_png(path, size, colour, inside):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            hits = sum(inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                       for sy in range(SAMPLES) for sx in range(SAMPLES))
            rows += bytes(colour) + bytes([round(255 * hits / SAMPLES ** 2)])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


for n in (16, 20):
    write_png("lu%d.png" % n, n, AMBER, lens(n))
# The options panel's header logo.
write_png("lu64.png", 64, AMBER, lens(64))

# The desktop icon "lumovira": lu16.png, lu32.png and lu64.png, these sizes and the drawing.
for n in (48, 128, 256):
    write_png("icons/lumovira-%d.png" % n, n, AMBER, lens(n))
with open("icons/lumovira.svg", "w") as f:
    f.write('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            '  <circle cx="16" cy="16" r="12" fill="none" stroke="#%02x%02x%02x" stroke-width="4"/>\n'
            '  <circle cx="16" cy="16" r="4.5" fill="#%02x%02x%02x"/>\n'
            '</svg>\n' % (AMBER + AMBER))
