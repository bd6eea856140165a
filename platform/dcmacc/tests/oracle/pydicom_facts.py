"""What pydicom reads from a file, for the access library's tests.

tags FILE            the top-level tags (meta group and data set) in file order
pixels FILE OUT      native pixel data as little-endian bytes
frames FILE PREFIX   each encapsulated frame's bytes into PREFIX<n>
fragments FILE       each fragment's length and last byte
dicomdir FILE        each patient's ID and the number of records below it, depth first
"""
import sys

import pydicom
from pydicom import encaps


def tags(path):
    ds = pydicom.dcmread(path, force=True)
    for elem in list(ds.file_meta) + list(ds):
        print("%04x,%04x" % (elem.tag.group, elem.tag.element))


def pixels(path, out):
    ds = pydicom.dcmread(path)
    array = ds.pixel_array
    with open(out, "wb") as f:
        f.write(array.astype(array.dtype.newbyteorder("<")).tobytes())


def frames(path, prefix):
    ds = pydicom.dcmread(path)
    count = int(getattr(ds, "NumberOfFrames", 1) or 1)
    for index, frame in enumerate(encaps.generate_pixel_data_frame(ds.PixelData, count)):
        with open("%s%d" % (prefix, index), "wb") as f:
            f.write(frame)
    print(count)


def fragments(path):
    ds = pydicom.dcmread(path)
    for fragment in encaps.decode_data_sequence(ds.PixelData):
        print(len(fragment), fragment[-1])


def dicomdir(path):
    ds = pydicom.dcmread(path)
    for patient in ds.patient_records:
        studies = patient.children
        series = [s for study in studies for s in study.children]
        leaves = [leaf for s in series for leaf in s.children]
        print(patient.PatientID, len(studies), len(series), len(leaves))


if __name__ == "__main__":
    command = sys.argv[1]
    globals()[command](*sys.argv[2:])
