# Reference results for the panoramic kernels, computed with OpenCV and scipy.
# Usage: panoramic_oracle.py <operation> <input.raw> <output.raw> <width> <height> <bits>
#   erode2: the source minus two 3 x 3 erosions of it (uint8 or uint16 planes)
#   prominence: uint32 counts of one histogram row in, uint32 prominences at the peaks out
import sys

import cv2
import numpy as np
from scipy.signal import find_peaks, peak_prominences


def main():
    op, source, target = sys.argv[1], sys.argv[2], sys.argv[3]
    width, height, bits = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    if op == "erode2":
        dtype = np.uint8 if bits <= 8 else np.uint16
        image = np.fromfile(source, dtype=dtype).reshape(height, width)
        kernel = np.ones((3, 3), np.uint8)
        twice = cv2.erode(cv2.erode(image, kernel), kernel)
        result = (image.astype(np.int64) - twice).astype(dtype)
    elif op == "prominence":
        counts = np.fromfile(source, dtype=np.uint32)[:width].astype(np.int64)
        peaks, _ = find_peaks(counts)
        prominences = peak_prominences(counts, peaks)[0]
        result = np.zeros(width, dtype=np.uint32)
        result[peaks] = prominences.astype(np.uint32)
    else:
        raise SystemExit("unknown operation " + op)
    np.ascontiguousarray(result).tofile(target)


if __name__ == "__main__":
    main()
