#!/usr/bin/env python3
"""Assemble a Windows .ico file from square 8-bit RGBA PNG renderings.

Usage: make-ico.py OUTPUT.ico INPUT.png [INPUT.png ...]

Entries are written in the order given. Images of 256 px are stored as PNG,
smaller ones as 32-bit DIBs with an AND mask, which is what every Windows
version and resource compiler understands. Only the Python standard library
is used, and the output depends on nothing but the pixels, so repeated runs
give byte-identical files.
"""

import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_png_rgba(path):
    """Return (width, height, rows) where rows is a list of RGBA byte rows."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(PNG_SIGNATURE):
        sys.exit(f"{path}: not a PNG file")
    pos = len(PNG_SIGNATURE)
    idat = bytearray()
    header = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        sys.exit(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{path}: expected non-interlaced 8-bit RGBA, got depth {depth}, "
                 f"colour type {colour}, interlace {interlace}")
    raw = zlib.decompress(bytes(idat))
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        unfilter(kind, row, previous)
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def unfilter(kind, row, previous):
    bpp = 4
    if kind == 0:
        return
    for i in range(len(row)):
        left = row[i - bpp] if i >= bpp else 0
        up = previous[i]
        if kind == 1:
            row[i] = (row[i] + left) & 0xFF
        elif kind == 2:
            row[i] = (row[i] + up) & 0xFF
        elif kind == 3:
            row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
        elif kind == 4:
            upper_left = previous[i - bpp] if i >= bpp else 0
            row[i] = (row[i] + paeth(left, up, upper_left)) & 0xFF
        else:
            sys.exit(f"unknown PNG filter type {kind}")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    if pb <= pc:
        return b
    return c


def filter_row(kind, row, previous):
    bpp = 4
    out = bytearray(len(row) + 1)
    out[0] = kind
    for i in range(len(row)):
        left = row[i - bpp] if i >= bpp else 0
        up = previous[i]
        if kind == 0:
            predictor = 0
        elif kind == 1:
            predictor = left
        elif kind == 2:
            predictor = up
        elif kind == 3:
            predictor = (left + up) >> 1
        else:
            predictor = paeth(left, up, previous[i - bpp] if i >= bpp else 0)
        out[i + 1] = (row[i] - predictor) & 0xFF
    return bytes(out)


def png_chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def encode_png(width, height, rows):
    """Write a minimal PNG (IHDR, IDAT, IEND only), choosing the smallest of a
    few filter strategies so that the largest icon entry stays compact."""
    candidates = []
    strategies = [[k] for k in range(5)] + [None]
    for strategy in strategies:
        previous = bytes(width * 4)
        stream = bytearray()
        for row in rows:
            if strategy is None:
                # Per-row choice by the usual minimum-sum-of-absolute-differences rule.
                options = [filter_row(k, row, previous) for k in range(5)]
                best = min(options, key=lambda o: sum(b if b < 128 else 256 - b for b in o[1:]))
                stream += best
            else:
                stream += filter_row(strategy[0], row, previous)
            previous = row
        candidates.append(zlib.compress(bytes(stream), 9))
    idat = min(candidates, key=len)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (PNG_SIGNATURE + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat)
            + png_chunk(b"IEND", b""))


def encode_dib(width, height, rows):
    """32-bit BGRA bottom-up DIB followed by the 1-bit AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         width * height * 4, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):
        mask_row = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                mask_row[x >> 3] |= 0x80 >> (x & 7)
        mask += mask_row
    return header + bytes(pixels) + bytes(mask)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    output, inputs = argv[1], argv[2:]
    images = []
    for path in inputs:
        width, height, rows = read_png_rgba(path)
        if width != height or not 1 <= width <= 256:
            sys.exit(f"{path}: icon images must be square and at most 256 px, got {width}x{height}")
        if width == 256:
            data = encode_png(width, height, rows)
        else:
            data = encode_dib(width, height, rows)
        images.append((width, data))

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = bytearray()
    for size, data in images:
        # A stored dimension of 0 means 256 in the ICO directory.
        stored = size & 0xFF
        entries += struct.pack("<BBBBHHII", stored, stored, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(output, "wb") as f:
        f.write(directory + entries + b"".join(data for _, data in images))


if __name__ == "__main__":
    main(sys.argv)
