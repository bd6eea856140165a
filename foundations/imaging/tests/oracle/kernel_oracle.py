#!/usr/bin/python3
"""Reference results for the kernel tests, computed with OpenCV, numpy and scipy.

Usage: kernel_oracle.py JOBS.json

JOBS.json is a list of jobs {"op", "inputs": [{"path", "dtype", "shape"}], "params", "output",
"out_dtype"}; each input is a raw little-endian array. Every job's result is written raw to its
output path in out_dtype.
"""

import colorsys
import json
import sys

import cv2
import numpy as np
import scipy.fft


def window_start(n):
    # Samples a window reaches left of (and above) its output sample.
    return n - (n >> 1) - 1


def kernel_start(size, anchor):
    return anchor if 0 <= anchor < size else size - (size >> 1) - 1


def box(a, p):
    # OpenCV's unnormalised box sum, then division by n x n truncated.
    n = p["n"]
    l = window_start(n)
    s = cv2.boxFilter(a.astype(np.float64), cv2.CV_64F, (n, n), anchor=(l, l),
                      normalize=False, borderType=cv2.BORDER_REPLICATE)
    return np.rint(s).astype(np.int64) // (n * n)


def erode(a, p):
    n = p["n"]
    l = window_start(n)
    return cv2.erode(a, np.ones((n, n), np.uint8), anchor=(l, l),
                     borderType=cv2.BORDER_REPLICATE)


def dilate(a, p):
    n = p["n"]
    l = window_start(n)
    return cv2.dilate(a, np.ones((n, n), np.uint8), anchor=(l, l),
                      borderType=cv2.BORDER_REPLICATE)


def window_range(a, p):
    return dilate(a, p).astype(np.int64) - erode(a, p).astype(np.int64)


def median(a, p):
    n = p["n"]
    if n % 2 == 1 and (a.dtype == np.uint8 or n <= 5):
        return cv2.medianBlur(a, n)
    # OpenCV has no even windows (nor large 16-bit ones): rank (n x n) >> 1 of every window.
    l = window_start(n)
    h, w = a.shape
    v = np.lib.stride_tricks.sliding_window_view(a, (n, n)).reshape(h - n + 1, w - n + 1, n * n)
    out = a.copy()
    out[l:l + h - n + 1, l:l + w - n + 1] = np.sort(v, axis=2)[:, :, (n * n) >> 1]
    return out


def convolve(a, p):
    # filter2D correlates; a convolution is a correlation with the kernel turned by a half turn.
    k = np.array(p["kernel"], np.float64).reshape(p["kh"], p["kw"])
    anchor = (kernel_start(p["kw"], p["ax"]), kernel_start(p["kh"], p["ay"]))
    s = cv2.filter2D(a.astype(np.float64), cv2.CV_64F, np.flip(k), anchor=anchor,
                     borderType=cv2.BORDER_REPLICATE)
    s = np.rint(s).astype(np.int64)
    q = np.sign(s) * (np.abs(s) // p["divisor"])  # truncation toward zero
    info = np.iinfo(a.dtype)
    return np.clip(q, info.min, info.max)


def convolve32f(a, p):
    k = np.array(p["kernel"], np.float32).reshape(p["kh"], p["kw"])
    anchor = (kernel_start(p["kw"], p["ax"]), kernel_start(p["kh"], p["ay"]))
    return cv2.filter2D(a, cv2.CV_32F, np.flip(k), anchor=anchor,
                        borderType=cv2.BORDER_REPLICATE)


def flip(a, p):
    return cv2.flip(a, {1: 1, 2: 0, 3: -1}[p["axis"]])


def rotate(a, p):
    codes = {1: cv2.ROTATE_90_COUNTERCLOCKWISE, 2: cv2.ROTATE_180, 3: cv2.ROTATE_90_CLOCKWISE}
    return cv2.rotate(a, codes[p["turns"]])


def histogram(a, p):
    bins = p["bins"]
    return np.bincount(a.ravel(), minlength=bins)[:bins]


def lut(a, table, p):
    e = p["entries"]
    return np.where(a < e, np.take(table, np.minimum(a, e - 1)), a)


def dct(a, p):
    return scipy.fft.dctn(a.astype(np.float64), norm="ortho")


def idct(a, p):
    return np.maximum(scipy.fft.idctn(a.astype(np.float64), norm="ortho"), 0.0)


def reflect(a, p):
    h, w = a.shape
    l, r, t, b = p["left"], p["right"], p["top"], p["bottom"]
    return cv2.copyMakeBorder(a[t:h - b, l:w - r], t, b, l, r, cv2.BORDER_REFLECT)


def cubic(a, p):
    # Cubic convolution with parameter -0.5 in floating point, sampled where the fixed-point
    # resampler samples (13 fraction bits), rounded and limited to [low, high].
    sh, sw = a.shape
    dw, dh = p["dw"], p["dh"]

    def step(n, d):
        return (n * 8192) // d - (n * 8192) // (d * d)

    def weights(t):
        return [(-t ** 3 + 2 * t ** 2 - t) / 2, (3 * t ** 3 - 5 * t ** 2 + 2) / 2,
                (-3 * t ** 3 + 4 * t ** 2 + t) / 2, (t ** 3 - t ** 2) / 2]

    def taps(pos, size):
        first = pos >> 13
        return [min(max(first - 1 + k, 0), size - 1) for k in range(4)], weights((pos & 8191) / 8192)

    out = np.empty((dh, dw))
    for i in range(dh):
        rows, wy = taps(i * step(sh, dh), sh)
        for j in range(dw):
            cols, wx = taps(j * step(sw, dw), sw)
            out[i, j] = sum(wy[r] * wx[c] * float(a[rows[r], cols[c]])
                            for r in range(4) for c in range(4))
    return np.clip(np.floor(out + 0.5), p["low"], p["high"])


def rgb_to_hls(a, p):
    # Rows of (R, G, B) samples to (H, L, S) scaled to 0..255.
    return np.array([[v * 255.0 for v in colorsys.rgb_to_hls(*(c / 255.0 for c in row))]
                     for row in a.astype(np.float64)])


def hls_to_rgb(a, p):
    return np.array([[v * 255.0 for v in colorsys.hls_to_rgb(*(c / 255.0 for c in row))]
                     for row in a.astype(np.float64)])


UNARY = {
    "rgb_to_hls": rgb_to_hls, "hls_to_rgb": hls_to_rgb,
    "cubic": cubic,
    "box": box, "erode": erode, "dilate": dilate, "range": window_range, "median": median,
    "convolve": convolve, "convolve32f": convolve32f, "flip": flip, "rotate": rotate,
    "histogram": histogram, "dct": dct, "idct": idct, "reflect": reflect,
}
BINARY = {
    "min": lambda a, b, p: cv2.min(a, b),
    "max": lambda a, b, p: cv2.max(a, b),
    "add": lambda a, b, p: cv2.add(a, b),
    "subtract": lambda a, b, p: cv2.subtract(a, b),
    "absdiff": lambda a, b, p: cv2.absdiff(a, b),
    "lut": lut,
}


def load(desc):
    return np.fromfile(desc["path"], dtype=desc["dtype"]).reshape(desc["shape"])


def main():
    with open(sys.argv[1]) as f:
        jobs = json.load(f)
    for job in jobs:
        inputs = [load(desc) for desc in job["inputs"]]
        op = job["op"]
        if op in UNARY:
            result = UNARY[op](inputs[0], job["params"])
        else:
            result = BINARY[op](inputs[0], inputs[1], job["params"])
        np.ascontiguousarray(np.asarray(result).astype(job["out_dtype"])).tofile(job["output"])


if __name__ == "__main__":
    main()
