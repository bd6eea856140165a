"""Writes a DICOM result file as the plug-ins would, with pydicom, from a JSON description.

make_result_dicom.py <output path> <json>

  sop, modality           SOP Class UID and Modality
  rows, columns, samples, bits_allocated, bits_stored, photometric
  pixels                  the samples, row after row (omitted: no Pixel Data)
  elements                [["gggg,eeee", VR, value], ...] in the data set
  private                 the same in group 0009 (creator "SOLVEX" added for each block);
                          OB values are given in base64
  codes                   {"gggg,eeee": [code values]}: a code sequence, one item per code
  icon                    a list of icon items, each with rows, columns, photometric, samples,
                          bits_allocated, bits_stored and pixels (any may be left out)
  charset                 Specific Character Set
"""
import base64
import json
import sys

import numpy
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def tag(text):
    group, element = text.split(",")
    return (int(group, 16), int(element, 16))


def pixel_bytes(values, bits_allocated):
    kind = {8: numpy.uint8, 16: numpy.uint16, 32: numpy.uint32}[bits_allocated]
    return numpy.array(values, dtype=kind).astype(kind().dtype.newbyteorder("<")).tobytes()


def image_module(target, layout):
    for key, keyword in (("rows", "Rows"), ("columns", "Columns"), ("samples", "SamplesPerPixel"),
                         ("bits_allocated", "BitsAllocated"), ("bits_stored", "BitsStored")):
        if key in layout:
            setattr(target, keyword, layout[key])
    if "bits_stored" in layout:
        target.HighBit = layout["bits_stored"] - 1
    if "photometric" in layout:
        target.PhotometricInterpretation = layout["photometric"]
    target.PixelRepresentation = 0
    if "pixels" in layout:
        data = pixel_bytes(layout["pixels"], layout.get("bits_allocated", 16))
        target.add_new((0x7FE0, 0x0010), "OB" if layout.get("bits_allocated") == 8 else "OW", data)


def main():
    path, description = sys.argv[1], json.loads(sys.argv[2])
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.MediaStorageSOPClassUID = description.get("sop", "1.2.840.10008.5.1.4.1.1.1")
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    if "charset" in description:
        ds.SpecificCharacterSet = description["charset"]
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    if "modality" in description:
        ds.Modality = description["modality"]
    for text, vr, value in description.get("elements", []):
        ds.add_new(tag(text), vr, value)
    blocks = set()
    for text, vr, value in description.get("private", []):
        group, element = tag(text)
        block = element >> 8
        if block not in blocks:
            ds.add_new((group, block), "LO", "SOLVEX")
            blocks.add(block)
        if vr in ("OB", "OW", "UN") and isinstance(value, str):
            value = base64.b64decode(value)
        ds.add_new((group, element), vr, value)
    for text, codes in description.get("codes", {}).items():
        items = []
        for code in codes:
            item = Dataset()
            item.CodeValue = code
            item.CodingSchemeDesignator = "SRT"
            items.append(item)
        ds.add_new(tag(text), "SQ", Sequence(items))
    if "icon" in description:
        items = []
        for layout in description["icon"]:
            item = Dataset()
            image_module(item, layout)
            items.append(item)
        ds.IconImageSequence = Sequence(items)
    image_module(ds, description)
    ds.save_as(path, write_like_original=False)


if __name__ == "__main__":
    main()
