#!/usr/bin/env python3
"""Draws the program's icon: a green circular radar scope with dark green
cross-hairs and rings and three red blips, on a grey square tile; 32 x 32
pixels in the 16 standard colours. Writes an .ico file.

    make_icon.py OUTPUT.ico
"""
import math
import struct
import sys

SIZE = 32
# The 16-colour palette (index: (r, g, b)), as the system's standard colours.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREEN, SILVER, GREY, RED, GREEN, WHITE = 0, 2, 7, 8, 9, 10, 15


def draw():
    pixels = [[SILVER] * SIZE for _ in range(SIZE)]
    # The tile: grey with a light upper-left and a dark lower-right edge.
    for i in range(SIZE):
        pixels[0][i] = pixels[i][0] = WHITE
        pixels[SIZE - 1][i] = pixels[i][SIZE - 1] = GREY
    centre, radius = 15.5, 13.0
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - centre, y - centre)
            if d <= radius:
                pixels[y][x] = GREEN
                on_ring = any(abs(d - r) < 0.55 for r in (4.5, 9.0))
                on_cross = abs(x - centre) < 0.6 or abs(y - centre) < 0.6
                if on_ring or on_cross:
                    pixels[y][x] = DARK_GREEN
            elif d <= radius + 1.0:
                pixels[y][x] = BLACK  # the scope's rim
    for bx, by in ((20, 9), (9, 19), (22, 21)):
        for dy in (0, 1):
            for dx in (0, 1):
                pixels[by + dy][bx + dx] = RED
    return pixels


def ico(pixels):
    xor = bytearray()
    for row in reversed(pixels):  # bitmaps are stored bottom-up
        for x in range(0, SIZE, 2):
            xor.append(row[x] << 4 | row[x + 1])
    and_mask = bytes(SIZE * 4)  # every pixel opaque
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(and_mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = header + palette + bytes(xor) + and_mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    return directory + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(ico(draw()))
