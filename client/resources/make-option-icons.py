#!/usr/bin/env python3
"""Draws the seven icons of the login window's option-page buttons as RGBA PNG
files (8 bits per channel, not interlaced) into client/resources/options/.
Only the standard library is used; shapes are drawn four times larger and
averaged down, so edges are smooth. Run it again after changing a motif:

    python3 client/resources/make-option-icons.py
"""

import math
import os
import struct
import zlib

SCALE = 4


class Canvas:
    def __init__(self, size):
        self.size = size
        self.big = size * SCALE
        self.px = [[(0, 0, 0, 0)] * self.big for _ in range(self.big)]

    def _put(self, x, y, color):
        if 0 <= x < self.big and 0 <= y < self.big:
            self.px[y][x] = color

    def fill(self, inside, color):
        """Paints every point p (in icon pixels) for which inside(x, y) holds."""
        for by in range(self.big):
            y = (by + 0.5) / SCALE
            for bx in range(self.big):
                if inside((bx + 0.5) / SCALE, y):
                    self._put(bx, by, color)

    def rect(self, x0, y0, x1, y1, color):
        self.fill(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, color)

    def circle(self, cx, cy, r, color):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color)

    def ring(self, cx, cy, r, width, color, a0=0.0, a1=360.0):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) > width / 2:
                return False
            a = math.degrees(math.atan2(cy - y, x - cx)) % 360
            return a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)
        self.fill(inside, color)

    def line(self, xa, ya, xb, yb, width, color):
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
            return math.hypot(x - (xa + t * dx), y - (ya + t * dy)) <= width / 2
        self.fill(inside, color)

    def polygon(self, points, color):
        def inside(x, y):
            hit = False
            n = len(points)
            for i in range(n):
                (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
                if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                    hit = not hit
            return hit
        self.fill(inside, color)

    def png(self):
        rows = []
        for y in range(self.size):
            row = bytearray([0])
            for x in range(self.size):
                acc = [0, 0, 0, 0]
                for sy in range(SCALE):
                    for sx in range(SCALE):
                        r, g, b, a = self.px[y * SCALE + sy][x * SCALE + sx]
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                alpha = acc[3]
                if alpha:
                    row += bytes([acc[0] // alpha, acc[1] // alpha, acc[2] // alpha, alpha // (SCALE * SCALE)])
                else:
                    row += bytes(4)
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


DARK = (40, 44, 52, 255)
GREY = (150, 156, 166, 255)
LIGHT = (235, 238, 242, 255)
BLUE = (52, 120, 200, 255)
SKY = (120, 180, 235, 255)
GREEN = (60, 160, 90, 255)
ORANGE = (230, 140, 40, 255)
SKIN = (232, 190, 150, 255)
RED = (200, 60, 50, 255)


def display():
    c = Canvas(32)
    c.rect(3, 4, 29, 22, DARK)
    c.rect(5, 6, 27, 20, BLUE)
    c.polygon([(5, 6), (16, 6), (5, 15)], SKY)
    c.rect(14, 22, 18, 26, GREY)
    c.rect(9, 26, 23, 28, DARK)
    return c


def audio():
    c = Canvas(32)
    c.rect(4, 12, 9, 20, DARK)
    c.polygon([(9, 12), (16, 6), (16, 26), (9, 20)], DARK)
    for r in (5, 9, 13):
        c.ring(15, 16, r, 2.0, BLUE, 300, 60)
    return c


def keyboard():
    c = Canvas(40)
    c.polygon([(3, 22), (27, 8), (37, 18), (13, 33)], GREY)
    for row in range(3):
        for col in range(4):
            x0 = 8 + col * 5.2 + row * 3.0
            y0 = 21 - col * 3.0 + row * 3.6
            c.polygon([(x0, y0), (x0 + 4, y0 - 2.3), (x0 + 6.2, y0), (x0 + 2.2, y0 + 2.3)], LIGHT)
    c.polygon([(14, 31), (30, 21.5), (31.5, 23), (15.5, 32.5)], LIGHT)
    return c


def devices():
    c = Canvas(32)
    c.rect(3, 3, 11, 11, DARK)
    c.rect(4.5, 4.5, 9.5, 9.5, SKY)
    c.rect(21, 3, 29, 11, DARK)
    c.rect(22.5, 4.5, 27.5, 9.5, GREEN)
    c.line(11, 7, 21, 7, 1.5, ORANGE)
    c.polygon([(4, 21), (9, 17), (25, 17), (29, 21), (26, 28), (8, 28)], SKIN)
    for x in (10, 14, 18, 22):
        c.line(x, 17, x, 14.5, 2.4, SKIN)
    c.line(4, 21, 2, 16, 2.4, SKIN)
    return c


def timers():
    c = Canvas(32)
    c.rect(14, 1, 18, 5, DARK)
    c.circle(16, 18, 12, DARK)
    c.circle(16, 18, 10, LIGHT)
    for i in range(12):
        a = math.radians(i * 30)
        c.line(16 + 8 * math.sin(a), 18 - 8 * math.cos(a), 16 + 9.3 * math.sin(a), 18 - 9.3 * math.cos(a), 1.0, DARK)
    c.line(16, 18, 16, 10, 1.6, RED)
    c.line(16, 18, 21, 21, 1.6, DARK)
    c.circle(16, 18, 1.5, DARK)
    return c


def other():
    c = Canvas(32)
    c.polygon([(6, 2), (21, 2), (27, 8), (27, 30), (6, 30)], DARK)
    c.polygon([(7.5, 3.5), (20.5, 3.5), (25.5, 8.5), (25.5, 28.5), (7.5, 28.5)], LIGHT)
    c.polygon([(20.5, 3.5), (25.5, 8.5), (20.5, 8.5)], GREY)
    for y in (12, 17, 22):
        c.circle(11, y, 1.6, BLUE)
        c.line(14, y, 23, y, 1.4, GREY)
    return c


def save():
    c = Canvas(32)
    c.polygon([(3, 3), (26, 3), (29, 6), (29, 29), (3, 29)], BLUE)
    c.rect(8, 3, 23, 12, LIGHT)
    c.rect(18, 4.5, 21, 10.5, DARK)
    c.rect(7, 17, 25, 29, LIGHT)
    for y in (20, 23, 26):
        c.line(9, y, 23, y, 1.0, GREY)
    return c


ICONS = {
    "display.png": display,
    "audio.png": audio,
    "keyboard.png": keyboard,
    "devices.png": devices,
    "timers.png": timers,
    "other.png": other,
    "save.png": save,
}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "options")
    os.makedirs(out, exist_ok=True)
    for name, draw in ICONS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())


if __name__ == "__main__":
    main()
