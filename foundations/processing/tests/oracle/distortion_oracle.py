"""Float64 reference of the radial distortion resampling.

Arguments: input raw, output raw, width, height, bits (8 or 16), centre x, centre y,
coefficients... The radius polynomial and the cubic kernel (a = -1) are evaluated directly."""
import math
import sys

import numpy as np


def kernel(t):
    a = abs(t)
    if a < 1.0:
        return a * a * a - 2.0 * a * a + 1.0
    if a < 2.0:
        return -a * a * a + 5.0 * a * a - 8.0 * a + 4.0
    return 0.0


def main():
    src, dst = sys.argv[1], sys.argv[2]
    width, height, bits, cx, cy = (int(v) for v in sys.argv[3:8])
    coefficients = [float(v) for v in sys.argv[8:]]
    dtype = np.uint8 if bits == 8 else np.uint16
    plane = np.fromfile(src, dtype=dtype).reshape(height, width).astype(np.float64)
    top = float((1 << bits) - 1)
    out = plane.copy()
    for i in range(height):
        for j in range(width):
            dx, dy = j - cx, i - cy
            if dx == 0 and dy == 0:
                continue
            r = math.sqrt(dx * dx + dy * dy) * 0.0195
            s = sum(c * r ** k for k, c in enumerate(coefficients)) / r
            x, y = s * dx + cx, s * dy + cy
            xi, yi = int(x), int(y)
            if yi < 1 or xi < 1 or yi >= height - 3 or xi >= width - 3:
                continue
            v = 0.0
            for rr in range(yi - 1, yi + 3):
                for cc in range(xi - 1, xi + 3):
                    v += plane[rr, cc] * kernel(x - cc) * kernel(y - rr)
            out[i, j] = top if v > top else (0.0 if v < 0.0 else math.floor(v))
    out.astype(dtype).tofile(dst)


if __name__ == "__main__":
    main()
