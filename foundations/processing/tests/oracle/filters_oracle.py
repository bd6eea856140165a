# Reference results of the spatial filters, computed with OpenCV.
# Usage: filters_oracle.py <jobs.txt>, one job a line:
#   <operation> <input.raw> <output.raw> <width> <height> <bits> [argument]
import sys

import cv2
import numpy as np


def run(job):
    op, source, target = job[0], job[1], job[2]
    width, height, bits = int(job[3]), int(job[4]), int(job[5])
    argument = job[6] if len(job) > 6 else ""
    dtype = np.float32 if bits == 32 else (np.uint8 if bits <= 8 else np.uint16)
    image = np.fromfile(source, dtype=dtype).reshape(height, width)

    if op == "gauss":
        # Two one-dimensional passes with the integer taps, each rounded to the nearest integer
        # with halves up, as the integer kernel divides.
        taps = np.array([float(t) for t in argument.split(",")])
        divisor = float(taps.sum())
        half = (int(divisor) + 1) // 2
        one = np.array([1.0])
        x = image.astype(np.float64)
        x = cv2.sepFilter2D(x, cv2.CV_64F, taps, one, borderType=cv2.BORDER_REFLECT)
        x = np.floor((x + half) / divisor)
        x = cv2.sepFilter2D(x, cv2.CV_64F, one, taps, borderType=cv2.BORDER_REFLECT)
        result = np.floor((x + half) / divisor).astype(dtype)
    elif op == "flip":
        code = {1: 1, 2: 0, 3: -1}[int(argument)]
        result = cv2.flip(image, code)
    elif op == "rotate":
        code = {1: cv2.ROTATE_90_COUNTERCLOCKWISE, 2: cv2.ROTATE_180,
                3: cv2.ROTATE_90_CLOCKWISE}[int(argument)]
        result = cv2.rotate(image, code)
    elif op == "area":
        f = int(argument)
        cropped = np.ascontiguousarray(image[: height // f * f, : width // f * f])
        result = cv2.resize(cropped, (width // f, height // f), interpolation=cv2.INTER_AREA)
    elif op == "dilate":
        result = cv2.dilate(image, np.ones((3, 3), np.uint8))
    elif op == "pyrdown":
        result = cv2.pyrDown(image)
    else:
        raise SystemExit("unknown operation " + op)
    np.ascontiguousarray(result).astype(dtype).tofile(target)


def main():
    with open(sys.argv[1]) as jobs:
        for line in jobs:
            if line.strip():
                run(line.split())


main()
