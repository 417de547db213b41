#!/usr/bin/env python3
"""Writes the pictures the resource tests embed; their pixels are what the tests expect.

pixels24.bmp  3x2, 24 bits: top row red, green, blue; bottom row white, black, (128, 64, 32).
palette8.bmp  2x2, 8 bits, two colours: 0 = (10, 20, 30), 1 = (200, 100, 50); top row 0 1,
              bottom row 1 0.
probe.ico     16x16 at 32 bits with alpha: left half opaque red, right half fully transparent;
              32x32 at 24 bits with a mask: top half transparent, bottom half opaque blue.
"""
import struct


def info_header(width, height, bits, colours=0):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, 0, 2835, 2835, colours, 0)


def rows_bottom_up(rows, pack_row):
    out = b''
    for row in reversed(rows):
        data = pack_row(row)
        out += data + b'\0' * ((4 - len(data) % 4) % 4)
    return out


def bmp_file(dib):
    header_len = 40
    colours = struct.unpack_from('<I', dib, 32)[0]
    bits_at = 14 + header_len + 4 * colours
    return b'BM' + struct.pack('<IHHI', 14 + len(dib), 0, 0, bits_at) + dib


def bgr(rgb):
    return bytes((rgb[2], rgb[1], rgb[0]))


pixels24 = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)], [(255, 255, 255), (0, 0, 0), (128, 64, 32)]]
dib24 = info_header(3, 2, 24) + rows_bottom_up(pixels24, lambda row: b''.join(bgr(p) for p in row))

palette = [(10, 20, 30), (200, 100, 50)]
indices = [[0, 1], [1, 0]]
dib8 = info_header(2, 2, 8, len(palette)) + b''.join(bgr(c) + b'\0' for c in palette) + rows_bottom_up(indices, bytes)

# Icon images: the bitmap is twice as high (colours, then the 1-bit mask; 1 = transparent).
small = [[(255, 0, 0, 255) if x < 8 else (0, 0, 0, 0) for x in range(16)] for _ in range(16)]
small_colours = rows_bottom_up(small, lambda row: b''.join(bytes((p[2], p[1], p[0], p[3])) for p in row))
small_mask = rows_bottom_up([[0] * 16 for _ in range(16)], lambda row: b'\0\0')
icon16 = info_header(16, 32, 32) + small_colours + small_mask

large = [[(0, 0, 255)] * 32 for _ in range(32)]
large_colours = rows_bottom_up(large, lambda row: b''.join(bgr(p) for p in row))
large_mask = rows_bottom_up([b'\xff' * 4 if y < 16 else b'\0' * 4 for y in range(32)], bytes)
icon32 = info_header(32, 64, 24) + large_colours + large_mask

images = [(16, 16, 32, icon16), (32, 32, 24, icon32)]
ico = struct.pack('<HHH', 0, 1, len(images))
offset = 6 + 16 * len(images)
for width, height, bits, data in images:
    ico += struct.pack('<BBBBHHII', width, height, 0, 0, 1, bits, len(data), offset)
    offset += len(data)
ico += b''.join(image[3] for image in images)

with open('pixels24.bmp', 'wb') as f:
    f.write(bmp_file(dib24))
with open('palette8.bmp', 'wb') as f:
    f.write(bmp_file(dib8))
with open('probe.ico', 'wb') as f:
    f.write(ico)
