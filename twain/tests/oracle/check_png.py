"""Compares the pixels of a PNG file, read with Pillow, with expected raw samples.

usage: check_png.py PNG MODE WIDTH HEIGHT BITS EXPECTED
MODE is L or RGB; BITS is 8 or 16 (16-bit samples little-endian in EXPECTED, rows top-down).
"""
import sys

import numpy
from PIL import Image


def main():
    path, mode, width, height, bits, expected_path = sys.argv[1:7]
    width, height, bits = int(width), int(height), int(bits)
    with Image.open(path) as image:
        if image.format != "PNG" or image.size != (width, height):
            print(f"format {image.format}, size {image.size}")
            return 1
        if bits == 16:
            if image.mode not in ("I", "I;16"):
                print(f"a 16-bit grey PNG should open as I or I;16, got {image.mode}")
                return 1
            pixels = numpy.asarray(image).astype(numpy.uint16)
        else:
            if image.mode != mode:
                print(f"mode {image.mode}, expected {mode}")
                return 1
            pixels = numpy.asarray(image)
    dtype = numpy.dtype("<u2") if bits == 16 else numpy.uint8
    expected = numpy.fromfile(expected_path, dtype=dtype)
    shape = (height, width, 3) if mode == "RGB" else (height, width)
    expected = expected.reshape(shape)
    if not numpy.array_equal(pixels, expected):
        print(f"pixels differ:\n{pixels}\nexpected\n{expected}")
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
