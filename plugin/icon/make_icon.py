#!/usr/bin/env python3
"""Draws the plug-in's icon: a sealed envelope over lines of a log, 32 x 32 pixels, 16 colours.

Writes a Windows .ico file holding that one 4-bit image. Run it to regenerate kelpa.ico:
    python3 plugin/icon/make_icon.py plugin/icon/kelpa.ico
"""
import struct
import sys

SIZE = 32
# The standard 16-colour palette, as (blue, green, red, 0) quads.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]  # (red, green, blue)
BLACK, DARK_BLUE, GREY, RED, WHITE, YELLOW = 0, 4, 8, 9, 15, 11


def draw():
    """Returns rows top to bottom of palette indices, and a transparency mask (True: see-through)."""
    pixels = [[0] * SIZE for _ in range(SIZE)]
    clear = [[True] * SIZE for _ in range(SIZE)]

    def put(x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels[y][x] = colour
            clear[y][x] = False

    # A sheet of log paper behind the envelope, with lines of text.
    for y in range(2, 20):
        for x in range(8, 30):
            put(x, y, WHITE if 9 <= x <= 28 and 3 <= y <= 18 else GREY)
    for y in range(5, 18, 3):
        for x in range(11, 27 - (y % 4) * 2):
            put(x, y, DARK_BLUE)
    # The envelope.
    top, bottom, left, right = 12, 29, 2, 26
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            edge = y in (top, bottom) or x in (left, right)
            put(x, y, BLACK if edge else YELLOW)
    # Its flap: two diagonals meeting in the middle.
    middle = (left + right) // 2
    for x in range(left, right + 1):
        y = top + (middle - abs(x - middle)) * (bottom - top - 6) // (middle - left)
        put(x, y, BLACK)
    # A red seal where the flap meets.
    seal_y = top + bottom - top - 6
    for dy in range(-2, 3):
        for dx in range(-2, 3):
            if dx * dx + dy * dy <= 5:
                put(middle + dx, seal_y + dy, RED)
    return pixels, clear


def ico_bytes():
    pixels, clear = draw()
    xor_rows, and_rows = [], []
    for y in reversed(range(SIZE)):  # bitmaps are stored bottom-up
        row = bytearray()
        for x in range(0, SIZE, 2):
            row.append(pixels[y][x] << 4 | pixels[y][x + 1])
        xor_rows.append(bytes(row))  # 16 bytes: already a multiple of 4
        mask = 0
        for x in range(SIZE):
            mask = mask << 1 | int(clear[y][x])
        and_rows.append(struct.pack(">I", mask))
    xor_bits, and_bits = b"".join(xor_rows), b"".join(and_rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(xor_bits) + len(and_bits), 0, 0, 16, 0)
    image = header + palette + xor_bits + and_bits
    icon_dir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return icon_dir + entry + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(ico_bytes())
