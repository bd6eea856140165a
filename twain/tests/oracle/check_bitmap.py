"""Opens a bitmap file with Pillow and compares its pixels with expected raw 8-bit samples.

usage: check_bitmap.py BITMAP MODE WIDTH HEIGHT EXPECTED
MODE is L (grey, read through the palette) or RGB; EXPECTED holds the rows top-down.
"""
import sys

import numpy
from PIL import Image


def main():
    path, mode, width, height, expected_path = sys.argv[1:6]
    width, height = int(width), int(height)
    with Image.open(path) as image:
        if image.size != (width, height):
            print(f"size {image.size}, expected {(width, height)}")
            return 1
        # Pillow reads an 8-bit bitmap with a grey ramp palette as plain grey.
        if mode == "L" and image.mode not in ("L", "P"):
            print(f"an 8-bit bitmap should open as grey or palette, got mode {image.mode}")
            return 1
        pixels = numpy.asarray(image.convert(mode))
    channels = 3 if mode == "RGB" else 1
    expected = numpy.fromfile(expected_path, dtype=numpy.uint8)
    expected = expected.reshape((height, width, channels) if channels == 3 else (height, width))
    if not numpy.array_equal(pixels, expected):
        diff = numpy.argwhere(pixels != expected)
        print(f"{len(diff)} samples differ, first at {diff[0].tolist()}: "
              f"{pixels[tuple(diff[0])]} != {expected[tuple(diff[0])]}")
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
