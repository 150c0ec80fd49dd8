#!/usr/bin/env python3
"""Writes the run-time images that morvik reads from its installation
directory, as a site would install them, into DIR (default: the current
directory):

    DIR/resources/icons/main-icon.gif   the window icon, 32 x 32
    DIR/resources/icons/copyright.gif   the login window's banner, 384 x 60
    DIR/site/en_US.UTF-8/disclaimer.gif a legal banner, 400 x 300 (--banner)
    DIR/resources/icons/toolbar/*.gif   the session bar's icons, 16 x 16

scripts/run-client and the screenshots show DIR at /opt/ostreltarnix to the
client, in a mount namespace of its own. Only
the standard library is used; the GIFs are written with a small palette and
plain LZW codes.

    python3 client/resources/make-site-images.py [--banner] DIR
"""

import os
import sys

# 5x7 glyphs for the few letters the pictures need.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    " ": ["00000"] * 7,
    ".": ["00000", "00000", "00000", "00000", "00000", "00000", "00100"],
}

PALETTE = [
    (255, 255, 255),  # 0 white
    (28, 52, 92),     # 1 night blue
    (52, 120, 200),   # 2 blue
    (235, 238, 242),  # 3 light grey
    (230, 140, 40),   # 4 orange
    (40, 44, 52),     # 5 dark
    (60, 170, 80),    # 6 green
    (205, 55, 50),    # 7 red
]


class Picture:
    def __init__(self, width, height, background=0):
        self.width, self.height = width, height
        self.px = [[background] * width for _ in range(height)]

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.px[y][x] = colour

    def text(self, x, y, words, colour, scale=1):
        for ch in words:
            for row, bits in enumerate(GLYPHS[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                                  colour)
            x += 6 * scale

    def gif(self):
        out = bytearray(b"GIF89a")
        out += self.width.to_bytes(2, "little") + self.height.to_bytes(2, "little")
        out += bytes([0xF2, 0, 0])  # global table of 8 colours
        for r, g, b in PALETTE + [(0, 0, 0)] * (8 - len(PALETTE)):
            out += bytes([r, g, b])
        out += b","  # image descriptor
        out += bytes(4) + self.width.to_bytes(2, "little") + self.height.to_bytes(2, "little") + b"\x00"
        out += bytes([8])  # LZW minimum code size; codes stay 9 bits wide
        codes = []
        clear, end = 256, 257
        for y in range(self.height):
            for x in range(self.width):
                if len(codes) % 254 == 0:
                    codes.append(clear)  # a clear every 254 codes keeps the code width at 9
                codes.append(self.px[y][x])
        codes.append(end)
        bits, nbits, data = 0, 0, bytearray()
        for code in codes:
            bits |= code << nbits
            nbits += 9
            while nbits >= 8:
                data.append(bits & 0xFF)
                bits >>= 8
                nbits -= 8
        if nbits:
            data.append(bits & 0xFF)
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            out += bytes([len(block)]) + block
        out += b"\x00;"
        return bytes(out)


def main_icon():
    p = Picture(32, 32, 0)
    p.rect(2, 4, 30, 24, 5)
    p.rect(4, 6, 28, 22, 2)
    p.rect(13, 24, 19, 27, 5)
    p.rect(8, 27, 24, 29, 5)
    p.text(11, 10, "T", 0)
    return p


def banner():
    p = Picture(384, 60, 1)
    p.rect(0, 52, 384, 60, 2)
    p.text(14, 14, "OSTREL TARNIX", 0, 3)
    p.text(270, 22, "CLIENT", 4, 2)
    return p


def disclaimer():
    p = Picture(400, 300, 3)
    p.rect(0, 0, 400, 40, 1)
    p.text(20, 10, "AUTHORIZED USE ONLY", 0, 3)
    for i, line in enumerate(["ACCESS IS MONITORED.", "DISCONNECT NOW", "UNLESS AUTHORIZED."]):
        p.text(40, 90 + i * 40, line, 5, 3)
    return p


def badge(colour, mark, ink=0):
    """A 16 x 16 disc in colour with a mark: a letter, "+" or "-"."""
    p = Picture(16, 16, 3)
    for y in range(16):
        for x in range(16):
            if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 7.5 ** 2:
                p.px[y][x] = colour
    if mark == "+":
        p.rect(4, 7, 12, 9, ink)
        p.rect(7, 4, 9, 12, ink)
    elif mark == "-":
        p.rect(4, 7, 12, 9, ink)
    elif mark:
        p.text(6, 4, mark, ink)
    return p


# The session bar's status, USB and toolbar icons.
TOOLBAR = {
    "Connecting.gif": (4, ""),
    "Connected.gif": (6, ""),
    "Disconnected.gif": (7, ""),
    "USB_Enabled.gif": (2, "U"),
    "USB_Disabled.gif": (3, "U", 5),
    "DisconnectAll.gif": (7, "X"),
    "ReconnectAll.gif": (6, "R"),
    "AddNew.gif": (2, "+"),
    "Hide.gif": (5, "-"),
    "SaveLayout.gif": (1, "S"),
}


def write(path, picture):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(picture.gif())


def main(argv):
    with_banner = "--banner" in argv
    rest = [a for a in argv if a != "--banner"]
    root = rest[0] if rest else "."
    write(os.path.join(root, "resources", "icons", "main-icon.gif"), main_icon())
    write(os.path.join(root, "resources", "icons", "copyright.gif"), banner())
    for name, look in TOOLBAR.items():
        write(os.path.join(root, "resources", "icons", "toolbar", name), badge(*look))
    if with_banner:
        write(os.path.join(root, "site", "en_US.UTF-8", "disclaimer.gif"), disclaimer())


if __name__ == "__main__":
    main(sys.argv[1:])
