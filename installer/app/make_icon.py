# Draws the installer's icon (a speaker with sound waves on a blue disc) and writes it as a
# Windows .ico with 16, 32 and 48 pixel images (32-bit colour with alpha).
import math
import struct
import sys


def pixel(x, y, size):
    # Coordinates in a 0..1 square, y downwards.
    u = (x + 0.5) / size
    v = (y + 0.5) / size
    d = math.hypot(u - 0.5, v - 0.5)
    if d > 0.48:
        return (0, 0, 0, 0)
    white = (255, 255, 255, 255)
    # Speaker: a box and a cone.
    if 0.22 <= u <= 0.34 and 0.40 <= v <= 0.60:
        return white
    if 0.34 <= u <= 0.50 and abs(v - 0.5) <= 0.10 + (u - 0.34) * 1.1:
        return white
    # Two waves to the right.
    r = math.hypot(u - 0.42, v - 0.5)
    angle = abs(math.atan2(v - 0.5, u - 0.42))
    if angle < 0.8 and (0.17 <= r <= 0.21 or 0.27 <= r <= 0.31):
        return white
    shade = int(40 * (v - 0.5))
    return (200 - shade, 110 - shade, 30, 255)  # BGRA: a blue disc


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up
        rows.append(b"".join(struct.pack("4B", *pixel(x, y, size)) for x in range(size)))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = b"\0" * (mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


sizes = [16, 32, 48]
images = [image(s) for s in sizes]
out = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for s, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
out += b"".join(images)
with open(sys.argv[1], "wb") as f:
    f.write(out)
