#!/usr/bin/env python3
"""Draws the program's about picture (about/1000.bmp): 128 x 128 pixels, 24-bit, a ring of bars over a
dark blue gradient."""
import math
import os
import struct

N = 128


def pixel(x, y):
    # Background: a vertical gradient from deep blue to near black.
    t = y / (N - 1)
    r, g, b = int(20 * (1 - t)), int(40 * (1 - t) + 8), int(110 * (1 - t) + 30)
    cx, cy = x - N / 2 + 0.5, y - N / 2 + 0.5
    d = math.hypot(cx, cy)
    # A ring of 24 bars whose lengths rise and fall like a level meter.
    angle = (math.atan2(cy, cx) + math.pi) / (2 * math.pi)
    bar = int(angle * 24)
    inside_bar = (angle * 24 - bar) < 0.6
    length = 18 + 16 * abs(math.sin(bar * 0.7))
    if inside_bar and 26 <= d <= 26 + length:
        k = (d - 26) / 34
        r, g, b = int(60 + 195 * k), int(200 - 80 * k), int(255 - 200 * k)
    # A bright disc in the middle.
    if d < 20:
        k = 1 - d / 20
        r, g, b = int(180 + 75 * k), int(190 + 65 * k), 255
    return r, g, b


def write(path):
    row_bytes = N * 3
    pad = (4 - row_bytes % 4) % 4
    image_size = (row_bytes + pad) * N
    data = bytearray()
    data += b"BM" + struct.pack("<IHHI", 14 + 40 + image_size, 0, 0, 14 + 40)
    data += struct.pack("<IiiHHIIiiII", 40, N, N, 1, 24, 0, image_size, 2835, 2835, 0, 0)
    for y in range(N - 1, -1, -1):
        for x in range(N):
            r, g, b = pixel(x, y)
            data += bytes((b, g, r))
        data += b"\0" * pad
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "about")
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "1000.bmp"))
