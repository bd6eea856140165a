"""Checks with pydicom what a written file says of the loss its pixel data went through.

Usage: lossy_compression_facts.py <file> <flag> <methods> <earlier>

<flag> is the expected Lossy Image Compression ("00" or "01"). <methods> the expected Lossy Image
Compression Method values joined by "\\" ("-" for none). <earlier> is "-", or a file whose ratios
must open the ratios of <file> (an image compressed again keeps its history). When the file's
pixel data are encapsulated and its last method is new (more methods than <earlier> has), the last
ratio must be the native size of the frames (rows x columns x samples x bytes allocated x frames)
over the bytes of their streams, within the two decimals written and a pad byte a frame.

Prints one line per failed check and exits 1 when any failed.
"""
import sys

import pydicom
from pydicom.encaps import generate_pixel_data_frame


def values(ds, keyword):
    value = ds.get(keyword)
    if value is None:
        return []
    if isinstance(value, (list, pydicom.multival.MultiValue)):
        return list(value)
    return [value]


def main():
    path, flag, methods, earlier = sys.argv[1:5]
    failures = []

    def check(name, condition):
        if not condition:
            failures.append(name)

    ds = pydicom.dcmread(path)
    check("flag %r" % ds.get("LossyImageCompression"), ds.get("LossyImageCompression") == flag)
    written = [str(m) for m in values(ds, "LossyImageCompressionMethod")]
    expected = [] if methods == "-" else methods.split("\\")
    check("methods %r" % written, written == expected)
    ratios = [float(r) for r in values(ds, "LossyImageCompressionRatio")]
    check("one ratio per method %r" % ratios, len(ratios) == len(expected))
    raw = ds.get_item("LossyImageCompressionRatio")
    if raw is not None and raw.value is not None:
        text = raw.value if isinstance(raw.value, bytes) else str(raw.value).encode()
        check("decimal strings of 16 characters at most %r" % text,
              all(len(v) <= 16 for v in text.split(b"\\")))

    history = []
    if earlier != "-":
        history = [float(r) for r in values(pydicom.dcmread(earlier), "LossyImageCompressionRatio")]
        check("earlier ratios %r kept in %r" % (history, ratios), ratios[:len(history)] == history)

    if ds.file_meta.TransferSyntaxUID.is_compressed and len(expected) > len(history):
        frames = int(ds.get("NumberOfFrames", 1))
        stored = sum(len(f) for f in generate_pixel_data_frame(ds.PixelData, frames))
        native = ds.Rows * ds.Columns * ds.SamplesPerPixel * (ds.BitsAllocated // 8) * frames
        ratio = native / stored
        check("ratio %r against %d / %d = %.4f" % (ratios[-1:], native, stored, ratio),
              bool(ratios) and abs(ratios[-1] - ratio) <= 0.005 + frames * ratio / stored + 1e-9)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
