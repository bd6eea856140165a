"""Checks a DICOM file with JPEG pixel data written by the file adapter, with pydicom, GDCM and the
file DCMTK's dcmdjpeg decompressed from it.

Usage: jpeg_file_facts.py <file> <dcmdjpeg's output> <raw source samples> <expected transfer
                          syntax UID> <largest sample error> <samples out>

The raw source file holds the samples little-endian (one byte each up to 8 bits allocated). The
file's stream must be of the process its UID names (the frame marker, and for first-order
prediction the scan's selection value 1); GDCM's decode of the file and the samples of dcmdjpeg's
output must both be within the error of the source, and agree. DCMTK's samples are written to
<samples out> as little-endian 16-bit values.

Prints one line per failed check and exits 1 when any failed.
"""
import sys

import numpy
import pydicom
from pydicom.encaps import generate_pixel_data_frame
from pydicom.pixel_data_handlers import gdcm_handler, numpy_handler

# The frame markers each syntax allows.
MARKERS = {
    "1.2.840.10008.1.2.4.50": (0xC0,),
    "1.2.840.10008.1.2.4.51": (0xC0, 0xC1),
    "1.2.840.10008.1.2.4.57": (0xC3,),
    "1.2.840.10008.1.2.4.70": (0xC3,),
}


def frame_and_selection(stream):
    """The first frame marker and the first scan's start of spectral selection."""
    marker = None
    at = 2
    while at + 4 <= len(stream) and stream[at] == 0xFF:
        code = stream[at + 1]
        length = (stream[at + 2] << 8) | stream[at + 3]
        if 0xC0 <= code <= 0xCF and code not in (0xC4, 0xC8, 0xCC) and marker is None:
            marker = code
        if code == 0xDA:
            components = stream[at + 4]
            return marker, stream[at + 5 + 2 * components]
        at += 2 + length
    return marker, None


def main():
    path, native_path, raw_path, syntax, tolerance, out_path = sys.argv[1:7]
    tolerance = int(tolerance)
    failures = []

    def check(name, condition):
        if not condition:
            failures.append(name)

    ds = pydicom.dcmread(path)
    check("transfer syntax " + str(ds.file_meta.TransferSyntaxUID),
          ds.file_meta.TransferSyntaxUID == syntax)
    stream = next(generate_pixel_data_frame(ds.PixelData, 1))
    marker, selection = frame_and_selection(stream)
    check("frame marker %s" % (hex(marker) if marker else None), marker in MARKERS.get(syntax, ()))
    if syntax.endswith(".70"):
        check("selection value %s" % selection, selection == 1)

    raw = numpy.fromfile(raw_path, dtype="<u2" if ds.BitsAllocated == 16 else "u1")
    raw = raw.astype(numpy.int64)
    pydicom.config.pixel_data_handlers = [gdcm_handler]
    theirs = ds.pixel_array.reshape(-1).astype(numpy.int64)
    check("gdcm sample count", theirs.size == raw.size)

    native = pydicom.dcmread(native_path)
    check("dcmdjpeg output is native " + str(native.file_meta.TransferSyntaxUID),
          not native.file_meta.TransferSyntaxUID.is_compressed)
    pydicom.config.pixel_data_handlers = [numpy_handler]
    dcmtk = native.pixel_array.reshape(-1).astype(numpy.int64)
    check("dcmdjpeg sample count", dcmtk.size == raw.size)
    if theirs.size == raw.size and dcmtk.size == raw.size:
        gdcm_error = int(numpy.abs(theirs - raw).max())
        dcmtk_error = int(numpy.abs(dcmtk - raw).max())
        check("gdcm error %d" % gdcm_error, gdcm_error <= tolerance)
        check("dcmdjpeg error %d" % dcmtk_error, dcmtk_error <= tolerance)
        check("gdcm and dcmdjpeg differ", numpy.array_equal(theirs, dcmtk))
    dcmtk.astype("<u2").tofile(out_path)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
