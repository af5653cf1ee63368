#!/usr/bin/env python3
"""Draws the skin pictures of the demo Ambrelet (examples/demo/Graphics).

Plain Python, no imaging library: a small canvas with the few shapes the
skins need and our own writer of 24-bit BMP files. Magenta (the colour
16711935 in project files) is the key colour: those pixels become
transparent and cut the window outline.

Usage: scripts/make-demo-pictures.py [output folder]
"""

import math
import os
import struct
import sys

MAGENTA = (255, 0, 255)


class Canvas:
    def __init__(self, width, height, fill=MAGENTA):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = c

    def rounded(self, x0, y0, x1, y1, r, colour_at):
        """Fills a rounded rectangle; colour_at(x, y) gives each pixel."""
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                cx = min(max(x, x0 + r), x1 - 1 - r)
                cy = min(max(y, y0 + r), y1 - 1 - r)
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px[y][x] = colour_at(x, y)

    def line(self, x0, y0, x1, y1, c, width=2):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        half = width / 2.0
        for s in range(steps + 1):
            t = s / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for dy in range(-int(half) - 1, int(half) + 2):
                for dx in range(-int(half) - 1, int(half) + 2):
                    if dx * dx + dy * dy <= half * half:
                        self.set(int(round(x + dx)), int(round(y + dy)), c)

    def polygon(self, points, c):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            n = len(points)
            for i in range(n):
                (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
                if (ya <= y + 0.5 < yb) or (yb <= y + 0.5 < ya):
                    xs.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.set(x, y, c)

    def save_bmp(self, path):
        row_bytes = self.w * 3
        pad = (4 - row_bytes % 4) % 4
        image = bytearray()
        for y in range(self.h - 1, -1, -1):  # bottom-up rows
            for (r, g, b) in self.px[y]:
                image += bytes((b, g, r))
            image += b"\0" * pad
        header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(image), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + image)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# A calm palette: deep slate frame, teal accents, light content area.
FRAME_TOP = (38, 52, 74)
FRAME_BOTTOM = (24, 33, 48)
ACCENT = (46, 170, 160)
PANEL_BG = (232, 238, 244)
BORDER = (12, 18, 28)


def window_skin(width, height, title_h=44, bar_h=48, status_h=36, radius=22):
    c = Canvas(width, height)

    def body(x, y):
        return mix(FRAME_TOP, FRAME_BOTTOM, y / height)

    c.rounded(0, 0, width, height, radius, lambda x, y: BORDER)
    c.rounded(2, 2, width - 2, height - 2, radius - 2, body)
    # A highlight along the title bar and an accent line below it.
    for x in range(radius, width - radius):
        c.set(x, 3, mix(FRAME_TOP, (255, 255, 255), 0.35))
    c.rect(12, title_h, width - 12, title_h + 2, ACCENT)
    # The tool bar band.
    c.rect(10, title_h + 4, width - 10, title_h + bar_h, mix(FRAME_TOP, (255, 255, 255), 0.08))
    # The sunken web area frame.
    c.rect(10, title_h + bar_h - 2, width - 10, height - status_h - 2, BORDER)
    c.rect(12, title_h + bar_h, width - 12, height - status_h - 4, PANEL_BG)
    # Status bar with a resize grip.
    for i in range(3):
        o = 8 + i * 5
        c.line(width - o - 6, height - 8, width - 8, height - o - 6, mix(ACCENT, BORDER, 0.3), 1)
    return c


def panel_skin(width, height, radius=16):
    c = Canvas(width, height)
    c.rounded(0, 0, width, height, radius, lambda x, y: BORDER)
    c.rounded(2, 2, width - 2, height - 2, radius - 2,
              lambda x, y: mix((58, 78, 108), FRAME_BOTTOM, y / height))
    c.rect(10, 34, width - 10, 36, ACCENT)
    c.rect(10, 40, width - 10, height - 12, BORDER)
    c.rect(12, 42, width - 12, height - 14, PANEL_BG)
    return c


# Button faces: normal, pointer over, pressed, disabled.
STATES = {
    "": ((70, 98, 136), (44, 62, 90), (245, 248, 252)),
    "_over": ((64, 168, 198), (36, 112, 150), (255, 255, 255)),
    "_down": ((28, 56, 86), (20, 40, 62), (200, 230, 240)),
    "_off": ((128, 132, 138), (104, 108, 114), (176, 180, 186)),
}


def glyph(c, name, ink, s):
    m = s / 2.0
    if name == "back":
        c.polygon([(s * 0.28, m), (s * 0.6, s * 0.24), (s * 0.6, s * 0.76)], ink)
    elif name == "forward":
        c.polygon([(s * 0.72, m), (s * 0.4, s * 0.24), (s * 0.4, s * 0.76)], ink)
    elif name == "home":
        c.polygon([(m, s * 0.22), (s * 0.22, s * 0.5), (s * 0.78, s * 0.5)], ink)
        c.rect(int(s * 0.32), int(s * 0.5), int(s * 0.68), int(s * 0.76), ink)
    elif name == "close":
        c.line(s * 0.3, s * 0.3, s * 0.7, s * 0.7, ink, 3)
        c.line(s * 0.7, s * 0.3, s * 0.3, s * 0.7, ink, 3)
    elif name == "minimise":
        c.rect(int(s * 0.28), int(s * 0.62), int(s * 0.72), int(s * 0.7), ink)
    elif name == "state":
        c.rect(int(s * 0.22), int(s * 0.26), int(s * 0.62), int(s * 0.58), ink)
        c.rect(int(s * 0.4), int(s * 0.44), int(s * 0.8), int(s * 0.76), ink)
    elif name == "menu":
        for k in range(3):
            y = int(s * (0.3 + 0.18 * k))
            c.rect(int(s * 0.26), y, int(s * 0.74), y + 3, ink)
    elif name == "move":
        c.line(m, s * 0.2, m, s * 0.8, ink, 2)
        c.line(s * 0.2, m, s * 0.8, m, ink, 2)
        for (ax, ay, bx, by, cx, cy) in [
            (m, s * 0.16, m - 4, s * 0.28, m + 4, s * 0.28),
            (m, s * 0.84, m - 4, s * 0.72, m + 4, s * 0.72),
            (s * 0.16, m, s * 0.28, m - 4, s * 0.28, m + 4),
            (s * 0.84, m, s * 0.72, m - 4, s * 0.72, m + 4),
        ]:
            c.polygon([(ax, ay), (bx, by), (cx, cy)], ink)


def button(name, suffix, size=32):
    top, bottom, ink = STATES[suffix]
    c = Canvas(size, size)
    c.rounded(0, 0, size, size, 8, lambda x, y: BORDER)
    c.rounded(1, 1, size - 1, size - 1, 7, lambda x, y: mix(top, bottom, y / size))
    if suffix == "_down":
        glyph_canvas_offset = 1
    else:
        glyph_canvas_offset = 0
    g = Canvas(size, size, fill=None)
    glyph(g, name, ink, size)
    for y in range(size):
        for x in range(size):
            p = g.px[y][x]
            if p is not None:
                c.set(x + glyph_canvas_offset, y + glyph_canvas_offset, p)
    return c


def app_icon(size=256):
    """The application's icon: a small skinned window on a rounded tile."""
    c = Canvas(size, size)
    u = size / 16.0
    c.rounded(0, 0, size, size, int(3 * u), lambda x, y: BORDER)
    c.rounded(int(u / 2), int(u / 2), size - int(u / 2), size - int(u / 2), int(2.5 * u),
              lambda x, y: mix(FRAME_TOP, FRAME_BOTTOM, y / size))
    c.rect(int(3 * u), int(4 * u), int(13 * u), int(5 * u), ACCENT)
    c.rounded(int(3 * u), int(5 * u), int(13 * u), int(12 * u), int(u / 2), lambda x, y: PANEL_BG)
    c.rect(int(4 * u), int(6.5 * u), int(12 * u), int(7.5 * u), ACCENT)
    for row in (9, 10.5):
        c.rect(int(4 * u), int(row * u), int(10 * u), int((row + 0.6) * u), FRAME_TOP)
    return c


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "examples", "demo", "Graphics")
    os.makedirs(out, exist_ok=True)
    pictures = {
        "skin.bmp": window_skin(800, 600),
        "compact.bmp": window_skin(640, 420),
        "panel.bmp": panel_skin(260, 380),
        "icon.bmp": app_icon(),
    }
    for name in ["back", "forward", "home", "close", "minimise", "state", "menu", "move"]:
        for suffix in STATES:
            pictures[name + suffix + ".bmp"] = button(name, suffix)
    for file_name, canvas in sorted(pictures.items()):
        canvas.save_bmp(os.path.join(out, file_name))
    print("wrote %d pictures to %s" % (len(pictures), out))


if __name__ == "__main__":
    main()
