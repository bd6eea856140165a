"""Checks a DICOM file written by the file adapter with pydicom.

Usage: written_file_facts.py <file> <raw pixel file> <expected private creator or ->
                             [<expected transfer syntax UID>]

The raw pixel file holds the source samples little-endian, whatever the file's byte order.

Prints one line per failed check and exits 1 when any failed.
"""
import sys

import numpy
import pydicom


def main():
    path, raw_path, creator = sys.argv[1:4]
    syntax = sys.argv[4] if len(sys.argv) > 4 else "1.2.840.10008.1.2.1"
    failures = []
    ds = pydicom.dcmread(path)
    meta = ds.file_meta

    def check(name, condition):
        if not condition:
            failures.append(name)

    check("meta version", meta.FileMetaInformationVersion == b"\x00\x01")
    check("media class", meta.MediaStorageSOPClassUID == ds.SOPClassUID)
    check("media instance", meta.MediaStorageSOPInstanceUID == ds.SOPInstanceUID)
    check("transfer syntax " + str(meta.TransferSyntaxUID), meta.TransferSyntaxUID == syntax)
    implementation = str(meta.ImplementationClassUID)
    check("implementation uid " + implementation,
          implementation.startswith("2.25.4719306.50.") and implementation.endswith(".7.0.0.0"))
    check("version name", meta.ImplementationVersionName == "Ruzan")
    check("creator uid", "PrivateInformationCreatorUID" not in meta)
    if creator != "-":
        block = ds.get((0x0009, 0x0011))
        check("private creator %r" % (block.value if block else None),
              block is not None and block.value == creator)

    raw = numpy.fromfile(raw_path, dtype="<u2" if ds.BitsAllocated == 16 else "u1")
    pixels = ds.pixel_array
    check("pixel shape %s" % (pixels.shape,), pixels.size == raw.size)
    if pixels.size == raw.size:
        check("pixel values", numpy.array_equal(pixels.reshape(-1), raw))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
