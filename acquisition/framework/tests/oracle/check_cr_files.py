"""Checks the DICOM files of a plug-in acquisition with pydicom.

Arguments: the expected Specific Character Set (values joined by a backslash), then the files.
Prints one line per problem; exits 1 when there is any.
"""
import math
import sys

import pydicom

CR_IMAGE_STORAGE = "1.2.840.10008.5.1.4.1.1.1"


def icon_factor(width, height):
    c = ((width // 10) * height) // 10
    if c < 10000:
        d = math.floor(math.sqrt(width * height / 10000) + 0.5)
    elif c <= 50000:
        d = 10
    else:
        d = math.floor(math.sqrt(width * height / 50000) + 0.5)
    return max(d, 1)


def as_list(value):
    if isinstance(value, (list, pydicom.multival.MultiValue)):
        return [str(v) for v in value]
    return [str(value)]


def check(path, charset, problems):
    ds = pydicom.dcmread(path)
    def expect(name, actual, wanted):
        if actual != wanted:
            problems.append(f"{path}: {name} is {actual!r}, expected {wanted!r}")
    expect("SOPClassUID", ds.SOPClassUID, CR_IMAGE_STORAGE)
    expect("MediaStorageSOPClassUID", ds.file_meta.MediaStorageSOPClassUID, CR_IMAGE_STORAGE)
    expect("TransferSyntaxUID", ds.file_meta.TransferSyntaxUID, "1.2.840.10008.1.2.1")
    expect("Modality", ds.Modality, "CR")
    expect("PhotometricInterpretation", ds.PhotometricInterpretation, "MONOCHROME1")
    expect("BitsAllocated", ds.BitsAllocated, 16)
    expect("BitsStored", ds.BitsStored, 12)
    expect("HighBit", ds.HighBit, 11)
    expect("PixelRepresentation", ds.PixelRepresentation, 0)
    expect("WindowCenter", float(as_list(ds.WindowCenter)[0]), 2048.0)
    expect("WindowWidth", float(as_list(ds.WindowWidth)[0]), 4096.0)
    expect("PresentationLUTShape", ds.PresentationLUTShape, "INVERSE")
    expect("ImageType", as_list(ds.ImageType)[:2], ["ORIGINAL", "PRIMARY"])
    expect("SpecificCharacterSet", "\\".join(as_list(ds.SpecificCharacterSet)), charset)
    d = icon_factor(ds.Columns, ds.Rows)
    icon = ds.IconImageSequence[0]
    expect("icon Rows", icon.Rows, ds.Rows // d)
    expect("icon Columns", icon.Columns, ds.Columns // d)
    expect("icon BitsAllocated", icon.BitsAllocated, 8)
    expect("pixel count", ds.pixel_array.size, ds.Rows * ds.Columns)


def main():
    charset = sys.argv[1]
    problems = []
    for path in sys.argv[2:]:
        try:
            check(path, charset, problems)
        except Exception as error:  # an unreadable file is a problem like any other
            problems.append(f"{path}: {error}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
