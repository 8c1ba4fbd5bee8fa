#!/usr/bin/env python3
"""ico-large-as-png.py ICO PNG-FOLDER: stores the 128- and 256-pixel pictures of
a Windows icon as the PNG files MAINICON-<size>.png of that folder, as Windows
Vista and later read them, instead of as bitmaps: a fraction of the size."""
import struct
import sys

path, folder = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
count = struct.unpack_from("<HHH", data, 0)[2]
entries = []
for i in range(count):
    w, h, colours, reserved, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
    image = data[offset:offset + size]
    pixels = w or 256
    if pixels >= 128:
        image = open(f"{folder}/MAINICON-{pixels}.png", "rb").read()
    entries.append((w, h, colours, reserved, planes, bits, image))
out = bytearray(struct.pack("<HHH", 0, 1, count))
offset = 6 + 16 * count
for w, h, colours, reserved, planes, bits, image in entries:
    out += struct.pack("<BBBBHHII", w, h, colours, reserved, planes, bits, len(image), offset)
    offset += len(image)
for entry in entries:
    out += entry[6]
open(path, "wb").write(out)
