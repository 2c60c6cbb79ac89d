#!/usr/bin/env python3
"""Velk's icon for the desktop: two pages side by side, their matching lines
joined, in the design of resources/make_icon.py (a 64 x 64 grid, the fixed
colours of the window's palette).

    make_icons.py --svg FILE          writes the scalable icon
    make_icons.py --png SIZE FILE     writes a SIZE x SIZE PNG (RGBA)
    make_icons.py --all DIR           writes DIR/velk.svg and DIR/velk-SIZE.png
                                      for every hicolor size Velk installs

The files in data/icons are made with --all and checked in; run it again
after changing the design.
The PNGs are drawn from the same shapes as the SVG, supersampled so that
edges are smooth at every size; only the standard library is used."""

import struct
import sys
import zlib

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
BLUE, GREY = (0, 0, 255), (128, 128, 128)
DPINK, DGREEN, DCYAN = (128, 0, 128), (0, 128, 0), (0, 128, 128)

PAGES = ((2, 26), (38, 62))  # x ranges; each page runs from y 4 to 60
LINES_A = [(9, BLUE), (14, BLUE), (19, DPINK), (26, GREY), (31, DGREEN), (36, DGREEN),
           (43, GREY), (48, DCYAN), (53, DCYAN)]
LINES_B = [(9, DGREEN), (14, DGREEN), (21, GREY), (26, BLUE), (31, BLUE), (38, DPINK),
           (43, GREY), (48, DCYAN), (53, DCYAN)]
CONNECTORS = [((26, 15), (38, 31), BLUE), ((26, 35), (38, 13), DGREEN),
              ((26, 20), (38, 39), DPINK), ((26, 51), (38, 51), DCYAN)]
STROKE = 1.6  # connector width in grid units


def rects():
    """(x0, y0, x1, y1, colour) in grid units, back to front."""
    out = []
    for x0, x1 in PAGES:
        out.append((x0, 4, x1, 60, BLACK))
        out.append((x0 + 1, 5, x1 - 1, 59, WHITE))
    out += [(5, y, 23, y + 3, c) for y, c in LINES_A]
    out += [(41, y, 59, y + 3, c) for y, c in LINES_B]
    return out


def hexcolour(c):
    return "#%02x%02x%02x" % c


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">',
             '  <title>Velk</title>']
    for x0, y0, x1, y1, c in rects():
        parts.append('  <rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
                     % (x0, y0, x1 - x0, y1 - y0, hexcolour(c)))
    for (x0, y0), (x1, y1), c in CONNECTORS:
        parts.append('  <line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" '
                     'stroke-linecap="round"/>' % (x0, y0, x1, y1, hexcolour(c), STROKE))
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def covered(px, py):
    """The colour at grid point (px, py), or None where the icon is clear."""
    colour = None
    for x0, y0, x1, y1, c in rects():
        if x0 <= px < x1 and y0 <= py < y1:
            colour = c
    for (x0, y0), (x1, y1), c in CONNECTORS:
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / float(dx * dx + dy * dy)))
        ex, ey = x0 + t * dx - px, y0 + t * dy - py
        if ex * ex + ey * ey <= (STROKE / 2) ** 2:
            colour = c
    return colour


def png(size):
    samples = 4  # per pixel and axis
    rows = []
    for y in range(size):
        row = bytearray([0])  # filter: none
        for x in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = covered((x + (sx + 0.5) / samples) * 64.0 / size,
                                (y + (sy + 0.5) / samples) * 64.0 / size)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // (samples * samples)))
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def main(argv):
    if len(argv) == 3 and argv[1] == "--all":
        with open(argv[2] + "/velk.svg", "w") as out:
            out.write(svg())
        for size in SIZES:
            with open("%s/velk-%d.png" % (argv[2], size), "wb") as out:
                out.write(png(size))
    elif len(argv) == 3 and argv[1] == "--svg":
        with open(argv[2], "w") as out:
            out.write(svg())
    elif len(argv) == 4 and argv[1] == "--png":
        with open(argv[3], "wb") as out:
            out.write(png(int(argv[2])))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
