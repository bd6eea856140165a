"""Float64 reference of the difference of Gaussians on deep planes.

Arguments: input raw (uint32 samples), output raw (uint32), width, height, offset, taps file
(tapsA count, tapsA..., tapsB count, tapsB...). Sums are held exactly in float64 (they stay far
below 2**53) and divided with floor, as the integer kernels truncate."""
import sys

import numpy as np


def convolve_rows(plane, taps):
    half = len(taps) // 2
    padded = np.pad(plane, ((0, 0), (half, len(taps) - 1 - half)), mode="symmetric")
    acc = np.zeros(plane.shape, dtype=np.float64)
    for t, weight in enumerate(taps):
        acc += weight * padded[:, t:t + plane.shape[1]]
    return acc


def main():
    src, dst, width, height, offset, tapsfile = sys.argv[1:7]
    width, height, offset = int(width), int(height), float(offset)
    plane = np.fromfile(src, dtype=np.uint32).astype(np.float64).reshape(int(height), width)
    numbers = [int(v) for v in open(tapsfile).read().split()]
    count_a = numbers[0]
    taps_a = numbers[1:1 + count_a]
    taps_b = numbers[2 + count_a:]
    div_a, div_b = float(sum(taps_a)), float(sum(taps_b))
    blurred = np.floor(convolve_rows(plane, taps_b) / div_b)
    blurred = np.floor(convolve_rows(blurred.T, taps_b) / div_b).T
    first = np.floor(convolve_rows(plane, taps_a) / div_a)
    total = convolve_rows(first.T, taps_a).T + div_a * offset - div_a * blurred
    np.floor(total / div_a).astype(np.uint32).tofile(dst)


if __name__ == "__main__":
    main()
