"""Small generated textures for the track pieces (wood grain, chequers, hazard stripes),
written as PNG without any image library; the exporter embeds them in the .glb files."""
import math
import os
import struct
import zlib


def write_png(path, pixels):
    """pixels: rows (top first) of (r, g, b) tuples."""
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) + b"\xff" for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)
    return path


def wood(folder):
    """Planks' grain: light and dark bands running along u with a little waviness."""
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            g = math.sin((y + 1.5 * math.sin(x * 0.4 + y * 0.2)) * 1.3) * 0.5 + 0.5
            k = 0.82 + 0.18 * g - (0.12 if y % 16 == 0 else 0.0)
            row.append(tuple(int(c * k) for c in (176, 124, 72)))
        rows.append(row)
    return write_png(os.path.join(folder, "wood.png"), rows)


def chequer(folder):
    rows = [[(245, 245, 245) if ((x // 8) + (y // 8)) % 2 == 0 else (20, 20, 20) for x in range(32)] for y in range(32)]
    return write_png(os.path.join(folder, "chequer.png"), rows)


def hazard(folder):
    rows = [[(240, 190, 20) if ((x + y) // 8) % 2 == 0 else (25, 25, 25) for x in range(32)] for y in range(32)]
    return write_png(os.path.join(folder, "hazard.png"), rows)
