#!/usr/bin/env python3
"""Draws the HUD's icon masks (alphas/), the check box and radio images (states/) and close16.png.

Masks are white glyphs on transparent whose grey level equals their alpha, so they read the same
as a coverage mask whether a loader looks at the alpha channel or at the grey level. The glyphs
share one line weight and rounded ends. Run from this folder to redraw.
"""
import math
import os
import struct
import zlib

SAMPLES = 5  # per axis, for antialiased edges
LINE = 1.6   # the common stroke width of the masks


# Shapes are predicates inside(x, y) over continuous pixel coordinates.

def seg(x1, y1, x2, y2, width=LINE):
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy
    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length2))
        return math.hypot(x - (x1 + t * dx), y - (y1 + t * dy)) <= width / 2
    return inside


def polyline(points, width=LINE, closed=False):
    pairs = list(zip(points, points[1:] + (points[:1] if closed else [])))
    return union(*[seg(a[0], a[1], b[0], b[1], width) for a, b in pairs])


def polygon(points):
    def inside(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    return inside


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ring(cx, cy, r, width=LINE):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def rect(left, top, right, bottom, radius=0.0):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        if radius <= 0:
            return True
        nx = min(max(x, left + radius), right - radius)
        ny = min(max(y, top + radius), bottom - radius)
        return math.hypot(x - nx, y - ny) <= radius
    return inside


def frame(left, top, right, bottom, width=LINE, radius=0.0):
    h = width / 2
    return minus(rect(left - h, top - h, right + h, bottom + h, radius + h if radius else 0),
                 rect(left + h, top + h, right - h, bottom - h, max(0.0, radius - h)))


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def coverage(shape, x, y):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if shape(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def png(path, width, height, colour_type, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def mask(name, width, height, shape):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            a = round(255 * coverage(shape, x, y))
            row += [a, a]  # grey equals alpha
        rows.append(row)
    png(os.path.join("alphas", name), width, height, 4, rows)


def picture(path, width, height, layers):
    """layers: (shape, (r, g, b, a)) painted in order with source-over."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            r = g = b = a = 0.0  # premultiplied
            for shape, (cr, cg, cb, ca) in layers:
                k = coverage(shape, x, y) * ca / 255
                r, g, b = cr * k + r * (1 - k), cg * k + g * (1 - k), cb * k + b * (1 - k)
                a = k + a * (1 - k)
            if a > 0:
                row += [round(r / a), round(g / a), round(b / a), round(255 * a)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    png(path, width, height, 6, rows)


# Masks of the icon factory.

mask("close.png", 10, 10, union(seg(1.5, 1.5, 8.5, 8.5), seg(8.5, 1.5, 1.5, 8.5)))
mask("close-m-d.png", 13, 13, union(seg(3, 3, 10, 10, 2), seg(10, 3, 3, 10, 2)))
mask("arrMenuOpt.png", 13, 13,
     union(ring(6.5, 6.5, 5.4), polygon([(3.8, 5.2), (9.2, 5.2), (6.5, 8.4)])))
mask("save-small-m.png", 12, 12,
     union(seg(6, 1, 6, 7, 2), polyline([(3, 4.5), (6, 7.5), (9, 4.5)]),
           polyline([(1.5, 8), (1.5, 10.5), (10.5, 10.5), (10.5, 8)])))
mask("save-small-ok-m.png", 12, 12,
     union(polyline([(2.5, 4.5), (5, 7), (9.5, 1.5)]),
           polyline([(1.5, 8), (1.5, 10.5), (10.5, 10.5), (10.5, 8)])))
mask("arrBack.png", 12, 12,
     union(seg(2, 5.5, 10.5, 5.5), polyline([(5.5, 1.5), (1.5, 5.5), (5.5, 9.5)])))
mask("arrNext.png", 9, 10, polyline([(2.5, 1.5), (6.5, 5), (2.5, 8.5)], 2.0))
mask("arrMenu.png", 7, 9, polygon([(1.5, 1), (6, 4.5), (1.5, 8)]))
mask("arrMenuDown.png", 7, 7, polygon([(0.5, 1.5), (6.5, 1.5), (3.5, 5.5)]))
mask("split.png", 10, 20, union(seg(3.5, 4, 3.5, 16), seg(6.5, 4, 6.5, 16)))
mask("arrUpdown.png", 7, 14,
     union(polygon([(0.5, 5.5), (6.5, 5.5), (3.5, 1.5)]),
           polygon([(0.5, 8.5), (6.5, 8.5), (3.5, 12.5)])))

horn = [(1.5, 5), (5, 5), (11.5, 1.5), (11.5, 12.5), (5, 9), (1.5, 9)]
handle = polyline([(4, 9), (5.5, 12.5)], 1.4)
mask("megaphone.png", 14, 14, union(polygon(horn), handle, seg(13, 5.5, 13, 8.5, 1.2)))
mask("megaphone-outline.png", 14, 14, union(polyline(horn, 1.2, closed=True), handle))

corners = union(polyline([(1.5, 5), (1.5, 1.5), (5, 1.5)]),
                polyline([(15, 1.5), (18.5, 1.5), (18.5, 5)]),
                polyline([(1.5, 13), (1.5, 16.5), (5, 16.5)]),
                polyline([(15, 16.5), (18.5, 16.5), (18.5, 13)]))
mask("fit.png", 20, 18, union(corners, rect(5, 5, 15, 13, 1)))
mask("fitWin-m.png", 20, 18,
     union(frame(1.5, 1.5, 18.5, 16.5, radius=1), rect(1, 1, 19, 4.5),
           seg(6, 14, 14, 7.5), polyline([(10, 7.5), (14, 7.5), (14, 11.5)])))
mask("del.png", 20, 20,
     union(seg(3, 5.5, 17, 5.5), polyline([(7.5, 5.5), (7.5, 2.5), (12.5, 2.5), (12.5, 5.5)]),
           polyline([(5, 7), (6, 17.5), (14, 17.5), (15, 7)]), seg(8.5, 9, 8.5, 15.5), seg(11.5, 9, 11.5, 15.5)))
mask("copyName.png", 20, 20,
     union(polyline([(4, 13.5), (2.5, 13.5), (2.5, 2.5), (11.5, 2.5), (11.5, 4)]),
           frame(7.5, 6.5, 17.5, 17.5, radius=1), seg(10.5, 10.5, 14.5, 10.5),
           seg(10.5, 13.5, 14.5, 13.5)))
mask("reveal.png", 21, 21,
     union(polyline([(2.5, 17.5), (2.5, 4.5), (8, 4.5), (10, 6.5), (18.5, 6.5), (18.5, 9)]),
           seg(2.5, 17.5, 10, 17.5),
           ring(15, 14, 3.5), seg(17.5, 16.5, 19.5, 18.5, 2)))
mask("album.png", 13, 13,
     union(frame(1.5, 3.5, 9.5, 11.5), polyline([(3, 1.5), (11.5, 1.5), (11.5, 10)], 1.2),
           polygon([(2, 11), (5, 7), (7, 9.5), (8, 8.5), (9.5, 11)])))
mask("bgopts-m.png", 20, 20,
     union(frame(1.5, 2.5, 18.5, 17.5, radius=1), circle(13.5, 7, 2),
           polygon([(2, 17), (7.5, 9.5), (11, 14), (13, 12), (18, 17)])))

bubble = rect(1, 1, 14, 11, 3)
tail = polygon([(4, 10), (9, 10), (3.5, 15.5)])
mask("say-m-d.png", 16, 17,
     union(minus(union(bubble, tail), union(rect(2.6, 2.6, 12.4, 9.4, 1.6),
                                            polygon([(5.2, 9), (7.5, 9), (5, 12.5)]))),
           seg(4.5, 5, 10.5, 5, 1.2), seg(4.5, 7.5, 8.5, 7.5, 1.2)))
mask("sayfull-m-d.png", 16, 17, union(bubble, tail))

# The View and Edit panels: the fit modes of the fit button, crop and rotate.
mask("fitN.png", 20, 18,
     union(frame(4.5, 4.5, 15.5, 13.5, radius=1), seg(10, 6.5, 10, 11.5, 1.2), seg(7.5, 9, 12.5, 9, 1.2),
           polygon([(0.5, 9), (3, 6.5), (3, 11.5)]), polygon([(19.5, 9), (17, 6.5), (17, 11.5)])))
mask("fillW.png", 20, 18,
     union(seg(1.5, 1.5, 1.5, 16.5), seg(18.5, 1.5, 18.5, 16.5), rect(3.5, 5, 16.5, 13, 1)))
mask("fillH.png", 20, 18,
     union(seg(4, 1.5, 16, 1.5), seg(4, 16.5, 16, 16.5), rect(6, 3.5, 14, 14.5, 1)))
mask("crop-m.png", 20, 20,
     union(polyline([(5.5, 1.5), (5.5, 14.5), (18.5, 14.5)]),
           polyline([(1.5, 5.5), (14.5, 5.5), (14.5, 18.5)])))
turn = minus(ring(10, 10.5, 6.5), polygon([(10, 10.5), (3, 0), (10, 0)]))
mask("rotate-m.png", 20, 20, union(turn, polygon([(10.5, 0.5), (15, 4), (10.5, 7.5)])))

# The crop overlay: the four automatic-crop modes of its presets menu and the control bar.
tilted = polygon([(10, 1), (19, 8), (10, 19), (1, 12)])
tilted_edge = polyline([(10, 1), (19, 8), (10, 19), (1, 12)], 1.2, closed=True)
mask("cropMax-m.png", 20, 20, union(tilted_edge, rect(5.5, 6.5, 14.5, 13.5)))
mask("cropRatio-m.png", 20, 20, union(tilted_edge, frame(6, 7, 14, 13), seg(8, 10, 12, 10, 1.2)))
mask("cropSize-m.png", 20, 20,
     union(frame(2.5, 4.5, 17.5, 15.5), polygon([(10, 0.5), (12.5, 3), (7.5, 3)]),
           polygon([(10, 19.5), (12.5, 17), (7.5, 17)])))
mask("cropBounds-m.png", 20, 20, union(minus(tilted, rect(4, 5, 16, 15)), frame(1.5, 1.5, 18.5, 18.5)))
mask("cropLock-m.png", 20, 20, union(rect(4.5, 9, 15.5, 17.5, 1.5), minus(ring(10, 8, 4), rect(0, 8, 20, 20))))
mask("cropPortrait-m.png", 20, 20, union(frame(6, 2.5, 14, 17.5), frame(2.5, 12, 8, 17.5, 0.5)))
mask("cropAlign-m.png", 20, 20,
     union(frame(1.5, 1.5, 18.5, 18.5), rect(7, 7, 13, 13), seg(10, 1.5, 10, 5), seg(10, 15, 10, 18.5),
           seg(1.5, 10, 5, 10), seg(15, 10, 18.5, 10)))
mask("cropAccept-m.png", 20, 20, polyline([(3, 10.5), (8, 15.5), (17, 4.5)], 2.2))
mask("cropDiscard-m.png", 20, 20, union(seg(4, 4, 16, 16, 2.2), seg(16, 4, 4, 16, 2.2)))
mask("cropReset-m.png", 20, 20,
     union(minus(ring(10, 10.5, 6.5), polygon([(10, 10.5), (0, 2), (0, 10.5)])),
           polygon([(1.5, 6), (6.5, 7.5), (2.5, 11.5)])))
mask("cropRestore-m.png", 20, 20,
     union(minus(ring(10, 10.5, 6.5), polygon([(10, 10.5), (20, 2), (20, 10.5)])),
           polygon([(18.5, 6), (13.5, 7.5), (17.5, 11.5)])))
mask("cropPresets-m.png", 20, 20, union(seg(3, 5, 17, 5), seg(3, 10, 17, 10), seg(3, 15, 17, 15),
                                         circle(6, 5, 2), circle(13, 10, 2), circle(8, 15, 2)))

# The thumbnail strip: the play tab of animated cells, small and large, and the mirror's badge.
mask("play-small2-m.png", 4, 4, polygon([(0.5, 0), (4, 2), (0.5, 4)]))
mask("play-small2-m@2x.png", 10, 8, polygon([(2, 0.5), (9, 4), (2, 7.5)]))
mask("arrBackSmall.png", 8, 8,
     union(seg(1.5, 4, 7, 4, 1.4), polyline([(4, 1.2), (1.2, 4), (4, 6.8)], 1.4)))


def spinner(name, size, outer, inner):
    """A ring whose opacity falls off around the turn, clockwise from the top, like a comet's
    tail: turned about its centre it reads as motion."""
    c = size / 2
    band = lambda x, y: inner <= math.hypot(x - c, y - c) <= outer
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            turn = (math.atan2(x + 0.5 - c, c - y - 0.5) / (2 * math.pi)) % 1.0
            a = round(255 * coverage(band, x, y) * (0.1 + 0.9 * turn))
            row += [a, a]  # grey equals alpha
        rows.append(row)
    png(os.path.join("alphas", name), size, size, 4, rows)


# The load throbber and the saving badge.
spinner("throb-m.png", 30, 11.5, 7.5)
spinner("throb-tiny-m.png", 12, 5.5, 3.2)
# The movie controls' round play button: the play glyph for the large circle and a smaller one
# for the small circle, pause and stop. Centred on their pixel grids so the glyphs sit in the
# circle's middle.
mask("play-m.png", 20, 22, polygon([(4, 2), (18, 11), (4, 20)]))
mask("play-small-m.png", 14, 16, polygon([(3, 1.5), (12.5, 8), (3, 14.5)]))
mask("pause-m.png", 14, 16, union(rect(2, 1.5, 5.5, 14.5, 0.8), rect(8.5, 1.5, 12, 14.5, 0.8)))
mask("stop-m.png", 14, 14, rect(1.5, 1.5, 12.5, 12.5, 1))


def glow(name, width, height):
    """A soft light, full at the centre and fading out toward every edge: the left and right
    eight columns are the caps of the edge handles' glow, the middle column is stretched between
    them (its neighbours equal it, so the joins show no seam)."""
    cx, cy = width / 2, height / 2
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            dx = max(0.0, abs(x + 0.5 - cx) - 1.0) / (cx - 1.0)
            dy = abs(y + 0.5 - cy) / cy
            a = round(255 * max(0.0, 1.0 - math.hypot(dx, dy)) ** 2)
            row += [a, a]  # grey equals alpha
        rows.append(row)
    png(os.path.join("alphas", name), width, height, 4, rows)


glow("glow.png", 17, 13)

# Check boxes and radio buttons: ready images in fixed colours.

BOX = (9, 9, 20, 200)
EDGE = (200, 200, 200, 255)
EDGE_HOVER = (255, 255, 255, 255)
MARK = (251, 205, 90, 255)
MARK_HOVER = (255, 226, 150, 255)
DIM = (120, 120, 120, 170)


def check_box(name, size, edge, mark):
    s = size
    w = 1.0 if s < 10 else LINE
    layers = [(rect(0.5, 0.5, s - 0.5, s - 0.5, s / 8), BOX), (frame(1, 1, s - 1, s - 1, w, s / 10), edge)]
    if mark:
        tick = ([(1.8, 3.2), (2.8, 4.3), (4.4, 1.8)] if s < 10
                else [(4, 8.2), (6.8, 11), (12, 5)])
        layers.append((polyline(tick, 1.1 if s < 10 else 2.0), mark))
    picture(os.path.join("states", name), s, s, layers)


def radio(name, size, edge, dot):
    c = size / 2
    w = 1.0 if size < 10 else LINE
    layers = [(circle(c, c, c - 0.3), BOX), (ring(c, c, c - 1 - (w - 1) / 2, w), edge)]
    if dot:
        layers.append((circle(c, c, size * 0.2), dot))
    picture(os.path.join("states", name), size, size, layers)


check_box("bool_off.png", 16, EDGE, None)
check_box("bool_off_h.png", 16, EDGE_HOVER, None)
check_box("bool_on.png", 16, EDGE, MARK)
check_box("bool_on_h.png", 16, EDGE_HOVER, MARK_HOVER)
check_box("bool_d.png", 16, DIM, None)
radio("radio_off.png", 16, EDGE, None)
radio("radio_off_h.png", 16, EDGE_HOVER, None)
radio("radio_on.png", 16, EDGE, MARK)
radio("radio_on_h.png", 16, EDGE_HOVER, MARK_HOVER)
radio("radio_d.png", 16, DIM, None)
radio("radio_on_d.png", 16, DIM, DIM)
check_box("bool-s_off.png", 6, EDGE, None)
check_box("bool-s_off_h.png", 6, EDGE_HOVER, None)
check_box("bool-s_on.png", 6, EDGE, MARK)
check_box("bool-s_on_h.png", 6, EDGE_HOVER, MARK_HOVER)
check_box("bool-s_d.png", 6, DIM, None)
# The small menu's exclusive indicator: room for the mark, nothing drawn.
picture(os.path.join("states", "empty6.png"), 6, 6, [])
radio("radio-s_off.png", 6, EDGE, None)
radio("radio-s_off_h.png", 6, EDGE_HOVER, None)
radio("radio-s_on.png", 6, EDGE, MARK)
radio("radio-s_on_h.png", 6, EDGE_HOVER, MARK_HOVER)

# The hint image of tooltips: a mouse with its right button lit.
mouse = rect(3, 1.5, 13, 17.5, 5)
picture("context.png", 16, 19,
        [(mouse, (40, 40, 48, 230)), (frame(3, 1.5, 13, 17.5, 1.2, 5), (220, 220, 220, 255)),
         (minus(rect(8.6, 2.2, 12.4, 8, 4), rect(0, 0, 8.6, 19)), (251, 205, 90, 255)),
         (seg(3, 8, 13, 8, 1.0), (220, 220, 220, 255)), (seg(8, 1.5, 8, 8, 1.0), (220, 220, 220, 255))])

# The full-screen close button's icon.
picture("close16.png", 16, 16,
        [(circle(8, 8, 7.6), (40, 40, 48, 220)),
         (union(seg(5, 5, 11, 11, 1.8), seg(11, 5, 5, 11, 1.8)), (235, 235, 235, 255))])

# The hint image of tooltips: a lit bulb.
picture("bulb.png", 12, 16,
        [(circle(6, 6, 5.2), (251, 205, 90, 255)), (ring(6, 6, 5.2, 1.0), (200, 155, 45, 255)),
         (rect(3.8, 11, 8.2, 13.2, 0.8), (150, 150, 160, 255)), (rect(4.6, 13.2, 7.4, 15, 0.8), (110, 110, 120, 255))])

# The mark of the view's centre, shown with the bounds while the content moves.
picture("center.png", 15, 15,
        [(union(seg(7.5, 1, 7.5, 14, 3), seg(1, 7.5, 14, 7.5, 3)), (9, 9, 20, 130)),
         (union(seg(7.5, 1.5, 7.5, 13.5, 1.2), seg(1.5, 7.5, 13.5, 7.5, 1.2)), (235, 235, 235, 230))])

# The share window's upload disc: the up arrow of ready and uploading, the busy ring, the tick of
# a finished upload and the bar of a failed one. White, so the disc's colour shows the state.
WHITE = (255, 255, 255, 255)
picture("up.png", 14, 14,
        [(union(seg(7, 3, 7, 12.5, 2.0), polyline([(2.5, 7.5), (7, 2.5), (11.5, 7.5)], 2.0)), WHITE)])
picture("throb.png", 22, 22,
        [(minus(ring(11, 11, 8, 3.0), polygon([(11, 11), (11, 0), (22, 0), (22, 8)])), WHITE)])
picture("uploadersuccess.png", 14, 12, [(polyline([(2, 6.5), (5.5, 10), (12, 2)], 2.2), WHITE)])
picture("uploadererr.png", 16, 6, [(rect(1.5, 1.5, 14.5, 4.5, 1.5), WHITE)])
# The movie controls' "Save all frames..." entry: a stack of frames over the save arrow.
mask("save-frames-m.png", 16, 16,
     union(frame(4.5, 1.5, 14.5, 8.5, 1.2, 1), polyline([(2, 4), (2, 10.5), (12, 10.5)], 1.2),
           seg(8, 9.5, 8, 14.5, 1.6), polyline([(5.5, 12.5), (8, 15), (10.5, 12.5)], 1.4)))
# The crop editor's rotate cursor: a curved double arrow for a pointer to the left of the
# picture's centre, dark under white so that it reads over any picture.
def rot_arrow(width, grow):
    arc = [(21 - 13 * math.cos(math.radians(a)), 12 + 13 * math.sin(math.radians(a)))
           for a in range(-38, 39, 4)]
    def head(tip, back, side):
        return polygon([(tip[0] + grow * side[0], tip[1] + grow * side[1]),
                        (back[0] - side[0] * (3.6 + grow), back[1] - side[1] * (3.6 + grow)),
                        (back[0] + side[0] * (3.6 + grow), back[1] + side[1] * (3.6 + grow))])
    top = head((12.5, 1.5), (9.6, 6.6), (0.87, 0.5))
    bottom = head((12.5, 22.5), (9.6, 17.4), (0.87, -0.5))
    return union(polyline(arc[2:-2], width), top, bottom)


picture("rot.png", 24, 24, [(rot_arrow(4.4, 1.2), (20, 20, 24, 230)), (rot_arrow(1.8, 0), (255, 255, 255, 255))])

# The rotate button's orientation marker and its menu's "Apply Orientation".
mask("orientUp-m.png", 12, 12,
     union(seg(6, 10.5, 6, 2.5), polyline([(3, 5), (6, 2), (9, 5)])))
mask("orientFile-m.png", 16, 16,
     union(polyline([(10, 1.5), (3, 1.5), (3, 14.5), (13, 14.5), (13, 4.5), (10, 1.5)]),
           seg(8, 12, 8, 6), polyline([(5.8, 8.2), (8, 6), (10.2, 8.2)])))

# The options panel: the product name of its header, the bulb before its Hints link and the
# icon of its file associations row.
NAME_GREY = (222, 222, 222, 255)
letters = {
    "L": [polyline([(0, 0), (0, 15), (11, 15)], 2.2)],
    "U": [polyline([(0, 0), (0, 11), (3, 15), (10, 15), (13, 11), (13, 0)], 2.2)],
    "M": [polyline([(0, 15), (0, 0), (6.5, 9), (13, 0), (13, 15)], 2.2)],
    "O": [polyline([(4, 0), (9, 0), (13, 4), (13, 11), (9, 15), (4, 15), (0, 11), (0, 4)], 2.2, closed=True)],
    "V": [polyline([(0, 0), (6.5, 15), (13, 0)], 2.2)],
    "I": [seg(0, 0, 0, 15, 2.2)],
    "R": [polyline([(0, 15), (0, 0), (9, 0), (12.5, 3), (12.5, 5), (9, 8), (0, 8)], 2.2),
          seg(6.5, 8, 12.5, 15, 2.2)],
    "A": [polyline([(0, 15), (6.5, 0), (13, 15)], 2.2), seg(3, 10.5, 10, 10.5, 2.2)],
}


def moved(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


# Letters stand an even gap apart, each as wide as its strokes (the I only its stem), so the
# narrow letters get no wider spacing than the others; the word spans 1.5 to 139.1 as the
# header's layout (the megaphone beside it) expects.
WIDTHS = {"L": 11, "I": 0, "R": 12.5}
advances = [WIDTHS.get(ch, 13) for ch in "LUMOVIRA"]
gap = (137.6 - sum(advances)) / (len(advances) - 1)
left = 1.5
word = []
for ch, advance in zip("LUMOVIRA", advances):
    word += [moved(part, left, 1) for part in letters[ch]]
    left += advance + gap
picture("LUMOVIRA.png", 143, 17, [(union(*word), NAME_GREY)])

picture("bulbg.png", 16, 16,
        [(union(circle(8, 6.5, 5), rect(5.5, 9, 10.5, 12)), (204, 204, 204, 255)),
         (rect(6, 12.8, 10, 14.8, 1), (160, 160, 160, 255))])


def gear(cx, cy, teeth, outer, inner, hole):
    parts = [circle(cx, cy, inner)]
    for k in range(teeth):
        a = 2 * math.pi * k / teeth
        ux, uy, vx, vy = math.cos(a), math.sin(a), -math.sin(a), math.cos(a)
        half = 2.4
        parts.append(polygon([(cx + ux * (inner - 1) + vx * half, cy + uy * (inner - 1) + vy * half),
                              (cx + ux * outer + vx * half * 0.7, cy + uy * outer + vy * half * 0.7),
                              (cx + ux * outer - vx * half * 0.7, cy + uy * outer - vy * half * 0.7),
                              (cx + ux * (inner - 1) - vx * half, cy + uy * (inner - 1) - vy * half)]))
    return minus(union(*parts), circle(cx, cy, hole))


picture("set32.png", 32, 32, [(gear(16, 16, 8, 14.5, 10.5, 4.5), (204, 204, 204, 255)),
                              (ring(16, 16, 7.2, 1.4), (255, 196, 72, 255))])


# The unsaved-changes question's button images: a disk, a disk with a tick, an arrow onwards.
def disk():
    body = minus(frame(2, 2, 14, 14, 1.4, 1.5), polygon([(10.5, 1), (15, 1), (15, 5.5)]))
    corner = seg(10.6, 2.6, 13.4, 5.4, 1.4)
    return union(body, corner, frame(5, 2.5, 10, 6, 1.2), rect(4.5, 9, 11.5, 13.5, 0.6))


picture("save.png", 16, 16, [(disk(), (255, 255, 255, 235))])
picture("save-ok.png", 16, 16,
        [(disk(), (255, 255, 255, 235)), (circle(11.5, 11.5, 4.4), (9, 9, 20, 230)),
         (polyline([(9.3, 11.6), (11, 13.2), (13.8, 9.8)], 1.5), (120, 220, 120, 255))])
picture("forw.png", 16, 16,
        [(union(seg(2.5, 8, 13, 8, 1.8), seg(13, 8, 8.6, 3.6, 1.8), seg(13, 8, 8.6, 12.4, 1.8)),
          (255, 255, 255, 235))])
