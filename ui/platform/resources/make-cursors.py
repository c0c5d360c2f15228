#!/usr/bin/env python3
"""Draws the program's 32 x 32 cursor files (cursors/1001.cur .. 1018.cur): black shapes with a white rim."""
import math
import os
import struct

N = 32


def blank():
    return [[0] * N for _ in range(N)]


def dot(g, x, y, r=0):
    for yy in range(int(y - r), int(y + r) + 1):
        for xx in range(int(x - r), int(x + r) + 1):
            if 0 <= xx < N and 0 <= yy < N and (xx - x) ** 2 + (yy - y) ** 2 <= r * r + 0.5:
                g[yy][xx] = 1


def line(g, x0, y0, x1, y1, r=0):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(steps + 1):
        t = i / steps
        dot(g, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r)


def box(g, x0, y0, x1, y1):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            g[y][x] = 1


def ring(g, cx, cy, radius, r=1):
    for a in range(0, 360, 3):
        dot(g, cx + radius * math.cos(math.radians(a)), cy + radius * math.sin(math.radians(a)), r)


def arrowhead(g, x, y, dx, dy, size=5):
    for i in range(size):
        px, py = x - dx * i, y - dy * i
        line(g, px - dy * i, py - dx * i, px + dy * i, py + dx * i)


def double_arrow(g, vertical, bars=False):
    if vertical:
        line(g, 16, 3, 16, 28, 0.6)
        arrowhead(g, 16, 2, 0, -1)
        arrowhead(g, 16, 29, 0, 1)
        if bars:
            box(g, 8, 14, 24, 14)
            box(g, 8, 17, 24, 17)
    else:
        line(g, 3, 16, 28, 16, 0.6)
        arrowhead(g, 2, 16, -1, 0)
        arrowhead(g, 29, 16, 1, 0)
        if bars:
            box(g, 14, 8, 14, 24)
            box(g, 17, 8, 17, 24)


def drawings():
    d = {}
    g = blank(); line(g, 16, 2, 16, 29); line(g, 2, 16, 29, 16); d[1001] = (g, 16, 16)
    g = blank(); line(g, 16, 5, 16, 26); line(g, 12, 4, 20, 4); line(g, 12, 27, 20, 27); d[1002] = (g, 16, 16)
    g = blank(); line(g, 16, 3, 16, 28, 1); line(g, 3, 16, 28, 16, 1); d[1003] = (g, 16, 16)
    g = blank(); box(g, 10, 3, 13, 16); box(g, 10, 14, 22, 26); box(g, 14, 11, 22, 14); d[1004] = (g, 11, 3)
    g = blank(); double_arrow(g, True); double_arrow(g, False); d[1005] = (g, 16, 16)
    g = blank(); double_arrow(g, False); d[1006] = (g, 16, 16)
    g = blank(); double_arrow(g, True); d[1007] = (g, 16, 16)
    g = blank(); double_arrow(g, False, True); d[1008] = (g, 16, 16)
    g = blank(); double_arrow(g, True, True); d[1009] = (g, 16, 16)
    g = blank()
    box(g, 8, 3, 24, 4); box(g, 8, 27, 24, 28)
    for i in range(11):
        line(g, 9 + i * 0.6, 5 + i, 23 - i * 0.6, 5 + i)
        line(g, 9 + i * 0.6, 26 - i, 23 - i * 0.6, 26 - i)
    d[1010] = (g, 16, 16)
    g = blank(); line(g, 5, 26, 25, 6, 2); dot(g, 3, 28, 0.7); d[1011] = (g, 2, 29)
    g = blank(); line(g, 8, 22, 20, 10, 4); d[1012] = (g, 5, 26)
    g = blank(); ring(g, 9, 23, 4); ring(g, 23, 23, 4); line(g, 11, 19, 22, 3, 0.6); line(g, 21, 19, 10, 3, 0.6)
    d[1013] = (g, 16, 10)
    g = blank(); line(g, 27, 4, 13, 18, 1); dot(g, 9, 22, 4); line(g, 6, 25, 3, 28, 1); d[1014] = (g, 3, 28)
    g = blank(); ring(g, 13, 13, 8); line(g, 19, 19, 28, 28, 2); d[1015] = (g, 13, 13)
    g = blank()
    for i in range(10):
        line(g, 8 + i, 12 - i * 0.4, 8 + i, 26 - i * 0.2)
    box(g, 8, 12, 22, 24); line(g, 24, 12, 28, 26, 1); d[1016] = (g, 28, 27)
    g = blank(); box(g, 4, 12, 9, 20); line(g, 9, 12, 16, 5); line(g, 9, 20, 16, 27); box(g, 10, 10, 15, 22)
    line(g, 19, 11, 28, 21, 1); line(g, 28, 11, 19, 21, 1); d[1017] = (g, 10, 16)
    g = blank(); box(g, 4, 12, 9, 20); line(g, 9, 12, 16, 5); line(g, 9, 20, 16, 27); box(g, 10, 10, 15, 22)
    ring(g, 16, 16, 7, 0); ring(g, 16, 16, 11, 0); d[1018] = (g, 10, 16)
    return d


def encode(g, hot_x, hot_y):
    inside = lambda x, y: 0 <= x < N and 0 <= y < N and g[y][x]
    rim = [[not g[y][x] and any(inside(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            for x in range(N)] for y in range(N)]
    xor_rows, and_rows = [], []
    for y in range(N - 1, -1, -1):  # bottom row first
        xor_bits = and_bits = 0
        for x in range(N):
            bit = 1 << (31 - x)
            if rim[y][x]:
                xor_bits |= bit
            elif not g[y][x]:
                and_bits |= bit
        xor_rows.append(struct.pack('>I', xor_bits))
        and_rows.append(struct.pack('>I', and_bits))
    image = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 0)
    image += struct.pack('<II', 0, 0xFFFFFF) + b''.join(xor_rows) + b''.join(and_rows)
    header = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', 32, 32, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    return header + entry + image


if __name__ == '__main__':
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'cursors')
    for number, (grid, hx, hy) in drawings().items():
        with open(os.path.join(here, '%d.cur' % number), 'wb') as f:
            f.write(encode(grid, hx, hy))
