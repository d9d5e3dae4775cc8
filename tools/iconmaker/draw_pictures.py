#!/usr/bin/env python3
"""Draws the desktop's pictures and cursors and writes them as .ICO, .CUR and
.BMP files: 32 x 32 icons in the 16 standard colours, monochrome cursors, and
the start-up picture.

    draw_pictures.py OUTDIR

writes OUTDIR/*.ico, OUTDIR/*.cur, OUTDIR/startup.bmp and OUTDIR/cvicons/*
(the pictures offered in the icon directory of a new installation). The files are kept in the
source tree; run this again only to change a picture."""

import math
import os
import struct
import sys

# The 16 standard colours, in their usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
K, DRED, DGREEN, OLIVE, NAVY, PURPLE, TEAL, LGREY = range(8)
DGREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)
CLEAR = None
SIZE = 32


class Canvas:
    def __init__(self, size=SIZE, height=None):
        self.size = self.width = size
        self.height = size if height is None else height
        self.px = [[CLEAR] * self.width for _ in range(self.height)]

    def set(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=None):
        """Fills [x0, x1] x [y0, y1] inclusive, with an optional outline."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                on_edge = x in (x0, x1) or y in (y0, y1)
                self.set(x, y, edge if (edge is not None and on_edge) else fill)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.set(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def polygon(self, points, fill, edge=None):
        ys = [p[1] for p in points]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            n = len(points)
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay <= y < by) or (by <= y < ay):
                    xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(math.ceil(a), math.floor(b) + 1):
                    self.set(x, y, fill)
        if edge is not None:
            for i in range(len(points)):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
                self.line(ax, ay, bx, by, edge)

    def disc(self, cx, cy, r, fill, edge=None, width=1.0):
        for y in range(self.height):
            for x in range(self.width):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    self.set(x, y, edge if (edge is not None and d > r - width) else fill)


# ---- the pictures

def page(c, x0, y0, x1, y1, fold, lines_colour=DGREY, gap=3):
    c.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], WHITE, K)
    c.polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], LGREY, K)
    for y in range(y0 + fold + 3, y1 - 2, gap):
        c.line(x0 + 3, y, x1 - 4, y, lines_colour)
    for y in range(y0 + 3, y0 + fold + 1, gap):
        c.line(x0 + 3, y, x1 - fold - 3, y, lines_colour)


def docicon():
    c = Canvas()
    page(c, 6, 1, 25, 30, 7)
    return c


def foldicon():
    c = Canvas()
    # back of the folder with its tab
    c.polygon([(2, 7), (10, 7), (13, 10), (27, 10), (27, 26), (2, 26)], OLIVE, K)
    # a sheet sticking out
    c.rect(6, 8, 24, 20, WHITE, K)
    # the opened front, leaning forward
    c.polygon([(2, 27), (6, 14), (31, 14), (27, 27)], YELLOW, K)
    c.line(7, 16, 29, 16, WHITE)
    return c


def srchicon():
    c = Canvas()
    # a form: boxes to fill in
    c.rect(3, 2, 22, 28, WHITE, K)
    for y in (6, 12, 18):
        c.line(5, y, 9, y, NAVY)
        c.rect(11, y - 2, 20, y + 2, WHITE, BLUE)
    # the magnifying glass over it
    c.disc(20, 17, 7.5, CYAN, K, 1.5)
    c.line(20, 12, 16, 15, WHITE)
    for d in range(3):
        c.line(25 + d, 23, 30 + d, 28, DRED)
        c.line(25, 23 + d, 30, 28 + d, DRED)
    return c


def applicon():
    c = Canvas()
    c.rect(1, 3, 30, 28, WHITE, K)
    c.rect(2, 4, 29, 7, NAVY)
    c.rect(26, 5, 28, 6, LGREY)
    # a bar chart
    for i, h in enumerate((6, 11, 8, 14)):
        c.rect(4 + 4 * i, 25 - h, 6 + 4 * i, 25, (RED, GREEN, BLUE, YELLOW)[i], K)
    c.line(3, 26, 19, 26, K)
    # a pie chart
    c.disc(25, 19, 4.5, MAGENTA, K)
    c.polygon([(25, 19), (25, 14), (29, 17)], CYAN)
    c.line(25, 19, 25, 15, K)
    c.line(25, 19, 29, 18, K)
    return c


def cvdsktop():
    c = Canvas()
    # a screen on the desk
    c.rect(9, 1, 24, 13, LGREY, K)
    c.rect(11, 3, 22, 11, TEAL)
    c.line(12, 5, 19, 5, WHITE)
    c.line(12, 7, 21, 7, WHITE)
    c.rect(15, 14, 18, 15, DGREY, K)
    # the desk top, drawers and legs
    c.polygon([(0, 17), (31, 17), (29, 20), (2, 20)], DRED, K)
    c.rect(2, 20, 11, 30, OLIVE, K)
    c.line(3, 25, 10, 25, K)
    c.rect(6, 22, 7, 22, YELLOW)
    c.rect(6, 27, 7, 27, YELLOW)
    c.rect(27, 20, 29, 30, OLIVE, K)
    # papers on the desk
    c.polygon([(20, 15), (28, 15), (27, 17), (19, 17)], WHITE, K)
    return c


def cvicon():
    """The installer: a box of program disks."""
    c = Canvas()
    c.polygon([(3, 12), (16, 6), (29, 12), (16, 18)], YELLOW, K)
    c.polygon([(3, 12), (16, 18), (16, 31), (3, 25)], OLIVE, K)
    c.polygon([(16, 18), (29, 12), (29, 25), (16, 31)], DRED, K)
    # a disk going in
    c.rect(10, 0, 21, 10, NAVY, K)
    c.rect(13, 1, 18, 4, LGREY)
    c.rect(12, 6, 19, 9, WHITE)
    return c


# ---- extra pictures for the icon directory

def letter():
    c = Canvas()
    c.rect(2, 7, 29, 25, WHITE, K)
    c.line(2, 7, 15, 17, K)
    c.line(29, 7, 16, 17, K)
    c.rect(23, 9, 27, 13, RED, DRED)
    return c


def invoice():
    c = Canvas()
    page(c, 5, 1, 26, 30, 6, lines_colour=NAVY, gap=4)
    c.disc(20, 23, 4, GREEN, DGREEN)
    c.line(20, 20, 20, 26, WHITE)
    return c


def archive():
    c = Canvas()
    c.rect(3, 4, 28, 29, LGREY, K)
    for y0 in (6, 14, 22):
        c.rect(5, y0, 26, y0 + 6, DGREY, K)
        c.rect(13, y0 + 2, 18, y0 + 3, WHITE, K)
    return c


def printer():
    c = Canvas()
    c.rect(8, 2, 23, 12, WHITE, K)
    c.rect(2, 12, 29, 24, LGREY, K)
    c.rect(6, 20, 25, 29, WHITE, K)
    c.line(9, 23, 22, 23, DGREY)
    c.line(9, 26, 20, 26, DGREY)
    c.rect(24, 15, 26, 16, GREEN)
    return c


def mailbox_bmp():
    c = Canvas()
    c.rect(0, 0, 31, 31, CYAN)
    c.rect(4, 10, 27, 24, BLUE, K)
    c.rect(14, 24, 17, 31, DGREY, K)
    c.rect(22, 4, 23, 12, RED)
    c.rect(23, 4, 27, 7, RED)
    c.line(7, 14, 24, 14, NAVY)
    return c


def report_bmp():
    c = Canvas()
    c.rect(0, 0, 31, 31, LGREY)
    c.rect(4, 2, 27, 29, WHITE, K)
    for i, h in enumerate((5, 9, 13, 7)):
        c.rect(7 + 5 * i, 25 - h, 9 + 5 * i, 25, (BLUE, RED, GREEN, MAGENTA)[i], K)
    return c


# ---- cursors: black shapes with a white edge

def outline_cursor(shape, c=None):
    """A cursor from a set of filled pixels: black inside, white rim."""
    c = c or Canvas()
    for (x, y) in shape:
        c.set(x, y, K)
    for (x, y) in shape:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if (x + dx, y + dy) not in shape:
                c.set(x + dx, y + dy, WHITE)
    return c


def page_pixels(x0, y0, w, h, fold):
    pts = set()
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            if not (x - x0 > w - fold - 1 and y - y0 < fold - (w - 1 - (x - x0))):
                pts.add((x, y))
    return pts


def doccursor():
    c = outline_cursor(page_pixels(9, 5, 14, 20, 5))
    for y in range(10, 23, 3):
        c.line(11, y, 19, y, WHITE)
    return c


def multicon():
    # three pages, each laid over the one behind it
    c = Canvas()
    for x0, y0 in ((5, 3), (10, 7), (15, 11)):
        outline_cursor(page_pixels(x0, y0, 13, 18, 4), c)
        for y in range(y0 + 6, y0 + 16, 3):
            c.line(x0 + 2, y, x0 + 9, y, WHITE)
    return c


# ---- the start-up picture

# A 5 x 7 pixel font for the few words of the start-up picture.
GLYPHS = {
    'C': ['01110', '10001', '10000', '10000', '10000', '10001', '01110'],
    'L': ['10000', '10000', '10000', '10000', '10000', '10000', '11111'],
    'P': ['11110', '10001', '10001', '11110', '10000', '10000', '10000'],
    'a': ['00000', '00000', '01110', '00001', '01111', '10001', '01111'],
    'd': ['00001', '00001', '01101', '10011', '10001', '10001', '01111'],
    'e': ['00000', '00000', '01110', '10001', '11111', '10000', '01110'],
    'g': ['00000', '01111', '10001', '10001', '01111', '00001', '01110'],
    'i': ['00100', '00000', '01100', '00100', '00100', '00100', '01110'],
    'k': ['10000', '10000', '10010', '10100', '11000', '10100', '10010'],
    'n': ['00000', '00000', '10110', '11001', '10001', '10001', '10001'],
    'o': ['00000', '00000', '01110', '10001', '10001', '10001', '01110'],
    'p': ['00000', '11110', '10001', '10001', '11110', '10000', '10000'],
    'r': ['00000', '00000', '10110', '11001', '10000', '10000', '10000'],
    's': ['00000', '00000', '01111', '10000', '01110', '00001', '11110'],
    't': ['01000', '01000', '11100', '01000', '01000', '01001', '00110'],
    'u': ['00000', '00000', '10001', '10001', '10001', '10011', '01101'],
    'v': ['00000', '00000', '10001', '10001', '10001', '01010', '00100'],
    'y': ['00000', '10001', '10001', '01111', '00001', '10001', '01110'],
    'w': ['00000', '00000', '10001', '10001', '10101', '10101', '01010'],
    '.': ['00000', '00000', '00000', '00000', '00000', '01100', '01100'],
    ' ': ['00000'] * 7,
}


def text(c, x, y, words, colour, scale=1, shadow=None):
    """Writes words with the 5 x 7 font, each pixel scale x scale; returns the end x."""
    for ch in words:
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == '1':
                    for dy in range(scale):
                        for dx in range(scale):
                            if shadow is not None:
                                c.set(x + col * scale + dx + 1, y + row * scale + dy + 1, shadow)
                            c.set(x + col * scale + dx, y + row * scale + dy, colour)
        x += 6 * scale
    return x


def startup():
    """The start-up window's picture: the desk of the program icon, large,
    beside the product name, on a bevelled panel."""
    w, h = 384, 216
    c = Canvas(w, h)
    c.rect(0, 0, w - 1, h - 1, LGREY, K)
    c.line(1, 1, w - 3, 1, WHITE)
    c.line(1, 1, 1, h - 3, WHITE)
    c.line(1, h - 2, w - 2, h - 2, DGREY)
    c.line(w - 2, 1, w - 2, h - 2, DGREY)
    c.rect(8, 8, w - 9, 63, NAVY)
    text(c, 20, 16, 'Corvane', WHITE, 3, shadow=K)
    text(c, 20, 42, 'Paperdesk', YELLOW, 2)
    # the program's desk, each pixel drawn 4 x 4
    desk = cvdsktop()
    for y in range(desk.height):
        for x in range(desk.width):
            if desk.px[y][x] is not None:
                c.rect(24 + 4 * x, 76 + 4 * y, 27 + 4 * x, 79 + 4 * y, desk.px[y][x])
    # folders and papers on the right
    c.polygon([(176, 96), (214, 96), (220, 102), (292, 102), (292, 150), (176, 150)], YELLOW, K)
    page(c, 196, 82, 236, 136, 8)
    page(c, 248, 90, 284, 140, 8, lines_colour=BLUE)
    c.rect(176, 110, 292, 150, YELLOW, K)
    text(c, 176, 180, 'Loading your desktop...', NAVY)
    return c


# ---- file writers

def row_bytes(width, bits):
    return ((width * bits + 31) // 32) * 4


def nearest(c):
    return c if c is not None else 0


def xor_and_bits(canvas, bits):
    xor, mask = bytearray(), bytearray()
    for y in reversed(range(canvas.height)):  # bottom-up
        row = bytearray(row_bytes(canvas.width, bits))
        mrow = bytearray(row_bytes(canvas.width, 1))
        for x in range(canvas.width):
            c = canvas.px[y][x]
            if c is None:
                mrow[x // 8] |= 0x80 >> (x % 8)
                value = 0
            else:
                value = c if bits == 4 else (1 if c == WHITE else 0)
            if bits == 4:
                row[x // 2] |= value << (0 if x % 2 else 4)
            elif value:
                row[x // 8] |= 0x80 >> (x % 8)
        xor += row
        mask += mrow
    return bytes(xor), bytes(mask)


def icon_image(canvas, bits):
    xor, mask = xor_and_bits(canvas, bits)
    colours = PALETTE if bits == 4 else [(0, 0, 0), (255, 255, 255)]
    header = struct.pack('<IiiHHIIiiII', 40, canvas.size, 2 * canvas.size, 1, bits, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in colours)
    return header + table + xor + mask


def icon_file(canvas, cursor_hotspot=None):
    bits = 1 if cursor_hotspot else 4
    image = icon_image(canvas, bits)
    kind = 2 if cursor_hotspot else 1
    if cursor_hotspot:
        entry = struct.pack('<BBBBHHII', canvas.size, canvas.size, 2, 0,
                            cursor_hotspot[0], cursor_hotspot[1], len(image), 22)
    else:
        entry = struct.pack('<BBBBHHII', canvas.size, canvas.size, 16, 0, 1, 4, len(image), 22)
    return struct.pack('<HHH', 0, kind, 1) + entry + image


def bmp_file(canvas):
    xor, _ = xor_and_bits(canvas, 4)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    info = struct.pack('<IiiHHIIiiII', 40, canvas.width, canvas.height, 1, 4, 0, len(xor), 0, 0, 16, 0)
    offset = 14 + len(info) + len(table)
    return struct.pack('<2sIHHI', b'BM', offset + len(xor), 0, 0, offset) + info + table + xor


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '../../resources/pictures')
    extra = os.path.join(out, 'cvicons')
    os.makedirs(extra, exist_ok=True)
    pictures = {
        'docicon.ico': docicon(), 'foldicon.ico': foldicon(), 'srchicon.ico': srchicon(),
        'applicon.ico': applicon(), 'cvdsktop.ico': cvdsktop(), 'cvicon.ico': cvicon(),
    }
    for name, canvas in pictures.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(icon_file(canvas))
    for name, canvas, hot in (('doccursor.cur', doccursor(), (16, 16)), ('multicon.cur', multicon(), (16, 16))):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(icon_file(canvas, hot))
    for name, canvas in (('letter.ico', letter()), ('invoice.ico', invoice()), ('archive.ico', archive()),
                         ('printer.ico', printer())):
        with open(os.path.join(extra, name), 'wb') as f:
            f.write(icon_file(canvas))
    for name, canvas in (('mailbox.bmp', mailbox_bmp()), ('report.bmp', report_bmp())):
        with open(os.path.join(extra, name), 'wb') as f:
            f.write(bmp_file(canvas))
    with open(os.path.join(out, 'startup.bmp'), 'wb') as f:
        f.write(bmp_file(startup()))


if __name__ == '__main__':
    main()
