#!/usr/bin/env python3
"""Checks the committed assets against what the client and its packaging rely
on, reading every file with its own decoder rather than trusting the
generator, and checks that the generator still reproduces them byte for byte.

Run `python3 check-assets.py`; it prints each failure and exits non-zero if
there was one.
"""

import math
import os
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

kHere = os.path.dirname(os.path.abspath(__file__))
kSizes = (16, 24, 32, 48)
kPngNames = [f"{kind}-{size}.png" for kind in ("normal", "alternate")
             for size in kSizes]
kGenerated = ["Orvanekf.ico", "alternate.ico", "msg.wav", "exit.jpg"] + kPngNames

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)
    return condition


def luma(r, g, b):
    return 0.299 * r + 0.587 * g + 0.114 * b


# --- ICO -------------------------------------------------------------------


def readIco(path):
    """Returns {(size, bitCount): (rgba rows top-down, maskBits)}."""
    data = open(path, "rb").read()
    name = os.path.basename(path)
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    expect((reserved, kind) == (0, 1), f"{name}: not an icon file")
    images = {}
    for i in range(count):
        (width, height, colours, _, planes, bitCount, length,
         offset) = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        size = width or 256
        where = f"{name} entry {i} ({size} px, {bitCount} bit)"
        expect(width == height, f"{where}: not square")
        expect(colours == 0 and planes == 1, f"{where}: odd colour count or planes")
        expect(offset + length <= len(data), f"{where}: runs past the end")
        body = data[offset:offset + length]
        if not expect(body[:4] != b"\x89PNG", f"{where}: PNG entry, BMP wanted"):
            continue
        (headerSize, bw, bh, bPlanes, bBits, compression, imageBytes, _, _,
         used, _) = struct.unpack_from("<IiiHHIIiiII", body, 0)
        expect(headerSize == 40 and bPlanes == 1 and compression == 0,
               f"{where}: not a plain BITMAPINFOHEADER")
        expect((bw, bh, bBits) == (size, 2 * size, bitCount),
               f"{where}: bitmap header says {bw}x{bh}, {bBits} bit")
        palette = []
        cursor = headerSize
        if bBits == 8:
            entries = used or 256
            palette = [tuple(body[cursor + 4 * k + c] for c in (2, 1, 0))
                       for k in range(entries)]
            cursor += 4 * entries
        stride = (size * bBits // 8 + 3) // 4 * 4
        maskStride = (size + 31) // 32 * 4
        xor = body[cursor:cursor + stride * size]
        andBits = body[cursor + stride * size:]
        expect(len(andBits) == maskStride * size, f"{where}: wrong length")
        expect(imageBytes in (0, len(xor) + len(andBits)),
               f"{where}: biSizeImage does not match")
        rows, mask = [], []
        for y in reversed(range(size)):
            row, maskRow = [], []
            for x in range(size):
                hidden = bool(andBits[y * maskStride + x // 8] & (0x80 >> x % 8))
                if bBits == 8:
                    r, g, b = palette[xor[y * stride + x]]
                    if hidden:
                        expect((r, g, b) == (0, 0, 0),
                               f"{where}: masked pixel is not black")
                    row.append((r, g, b, 0 if hidden else 255))
                else:
                    b, g, r, a = xor[y * stride + 4 * x:y * stride + 4 * x + 4]
                    expect(hidden == (a == 0),
                           f"{where}: mask disagrees with alpha at {x},{size - 1 - y}")
                    row.append((r, g, b, a))
                maskRow.append(hidden)
            rows.append(row)
            mask.append(maskRow)
        expect((size, bitCount) not in images, f"{where}: duplicate entry")
        images[(size, bitCount)] = (rows, mask)
    expect(sorted(images) == sorted((s, b) for s in kSizes for b in (8, 32)),
           f"{name}: entries are {sorted(images)}")
    return images


def checkPicture(name, images):
    """The colour icon: mostly red, yellow on top, a white and blue badge at
    the lower right, and about a third transparent. A red/blue channel swap
    or an upside-down bitmap fails here."""
    for (size, bits), (rows, _) in sorted(images.items()):
        where = f"{name} {size} px {bits} bit"
        pixels = [p for row in rows for p in row]
        transparent = 1 - sum(p[3] for p in pixels) / (255 * len(pixels))
        expect(0.25 <= transparent <= 0.42,
               f"{where}: {transparent:.0%} transparent, about a third wanted")

        def share(test, x0, y0, x1, y1):
            region = [rows[y][x] for y in range(int(y0 * size), int(y1 * size))
                      for x in range(int(x0 * size), int(x1 * size))
                      if rows[y][x][3] >= 128]
            return sum(1 for p in region if test(*p[:3])) / max(1, len(region))

        # Hue tests, so that the darker outline counts with its fill.
        def red(r, g, b):
            return r > 90 and g < 0.45 * r and b < 0.45 * r

        def yellow(r, g, b):
            return r > 150 and 0.55 * r < g < r and b < 0.5 * g

        def white(r, g, b):
            return min(r, g, b) > 230

        def blue(r, g, b):
            return b > 150 and r < 90

        reds = share(red, 0, 0, 1, 1)
        expect(reds > 0.35 and reds > max(share(yellow, 0, 0, 1, 1),
                                          share(white, 0, 0, 1, 1)),
               f"{where}: not mostly red")
        expect(share(yellow, 0, 0, 1, 0.3) > 0.5, f"{where}: top is not yellow")
        expect(share(yellow, 0, 0.5, 1, 1) < 0.05, f"{where}: yellow low down")
        expect(share(white, 0.55, 0.55, 1, 1) > 0.3
               and share(blue, 0.55, 0.55, 1, 1) > 0.1,
               f"{where}: no white badge with blue marks at the lower right")
        expect(share(white, 0, 0, 0.5, 0.5) == 0, f"{where}: badge misplaced")


def checkGrey(normal, alternate):
    for key, (rows, mask) in sorted(normal.items()):
        if key not in alternate:
            continue
        where = f"alternate.ico {key[0]} px {key[1]} bit"
        greyRows, greyMask = alternate[key]
        expect(mask == greyMask, f"{where}: outline differs from the normal icon")
        worst = 0
        for row, greyRow in zip(rows, greyRows):
            for (r, g, b, a), (gr, gg, gb, ga) in zip(row, greyRow):
                expect(gr == gg == gb, f"{where}: pixel not grey")
                expect(a == ga, f"{where}: alpha differs from the normal icon")
                if a:
                    worst = max(worst, abs(gr - luma(r, g, b)))
        expect(worst <= 1, f"{where}: grey is off the luminance by {worst:.1f}")


# --- PNG -------------------------------------------------------------------


def readPng(path):
    data = open(path, "rb").read()
    if not expect(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"):
        return None
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack_from(">I", data, pos + 8 + length)
        expect(crc == zlib.crc32(kind + body), f"{path}: bad CRC in {kind}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colourType, _, _, interlace = header
    if not expect((depth, colourType, interlace) == (8, 6, 0),
                  f"{os.path.basename(path)}: not 8-bit RGBA"):
        return None
    raw = zlib.decompress(idat)
    stride = 4 * width
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[4 * x:4 * x + 4]) for x in range(width)])
        previous = line
    return rows


def checkPngs(icons):
    for kind, ico in (("normal", icons["Orvanekf.ico"]),
                      ("alternate", icons["alternate.ico"])):
        for size in kSizes:
            rows = readPng(os.path.join(kHere, f"{kind}-{size}.png"))
            if rows is not None and (size, 32) in ico:
                expect(rows == ico[(size, 32)][0],
                       f"{kind}-{size}.png differs from the icon's 32-bit image")


# --- WAV and JPEG ----------------------------------------------------------


def checkChime():
    with wave.open(os.path.join(kHere, "msg.wav")) as w:
        expect(w.getnchannels() == 1 and w.getsampwidth() == 2,
               "msg.wav: not 16-bit mono")
        rate = w.getframerate()
        samples = struct.unpack(f"<{w.getnframes()}h", w.readframes(w.getnframes()))
    seconds = len(samples) / rate
    expect(0.3 <= seconds < 1, f"msg.wav: lasts {seconds:.2f} s")
    peak = 20 * math.log10(max(abs(s) for s in samples) / 32767)
    expect(-7 <= peak <= -5, f"msg.wav: peak at {peak:.1f} dBFS")
    edge = rate // 1000
    # A sound that starts or stops away from zero clicks: it must begin and
    # end at silence and stay well below its peak for the first and last
    # millisecond.
    loudestSample = max(abs(s) for s in samples)
    expect(abs(samples[0]) <= 16 and abs(samples[-1]) <= 16
           and max(abs(s) for s in samples[:edge] + samples[-edge:])
           < loudestSample / 4, "msg.wav: clicks at the start or end")
    # Recordings count chimes as runs of loud 20 ms frames, so the two tones
    # must not leave a quiet gap between them for most of the sound.
    frame = rate // 50
    levels = [math.sqrt(sum(s * s for s in samples[i:i + frame]) / frame)
              for i in range(0, len(samples) - frame + 1, frame)]
    loudest = max(levels)
    expect(all(v > loudest / 10 for v in levels[:len(levels) // 2]),
           "msg.wav: falls quiet in its first half")


def checkExitPicture():
    data = open(os.path.join(kHere, "exit.jpg"), "rb").read()
    expect(data[:2] == b"\xff\xd8", "exit.jpg: not a JPEG")
    pos = 2
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker, length = data[pos + 1], struct.unpack_from(">H", data, pos + 2)[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack_from(">HH", data, pos + 5)
            expect((width, height) == (33, 25),
                   f"exit.jpg: {width}x{height}, 33x25 wanted")
            return
        pos += 2 + length
    failures.append("exit.jpg: no frame header")


def checkReproducible():
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, os.path.join(kHere, "make-assets.py"),
                        "--out", out], check=True)
        for name in kGenerated:
            fresh = open(os.path.join(out, name), "rb").read()
            committed = open(os.path.join(kHere, name), "rb").read()
            expect(fresh == committed,
                   f"{name}: make-assets.py now writes something else")


def main():
    icons = {name: readIco(os.path.join(kHere, name))
             for name in ("Orvanekf.ico", "alternate.ico")}
    checkPicture("Orvanekf.ico", icons["Orvanekf.ico"])
    checkGrey(icons["Orvanekf.ico"], icons["alternate.ico"])
    checkPngs(icons)
    checkChime()
    checkExitPicture()
    checkReproducible()
    # One message per kind of fault is enough to act on.
    for message in dict.fromkeys(failures):
        print("FAIL", message)
    if failures:
        sys.exit(1)
    print("assets OK")


if __name__ == "__main__":
    main()
