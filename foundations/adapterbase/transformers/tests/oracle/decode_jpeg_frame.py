"""Decodes one JPEG frame through pydicom's GDCM handler and writes its samples as raw
little-endian 16-bit values, row by row, samples of a pixel together.

Arguments: stream file, output file, transfer syntax UID, rows, columns, samples, bits allocated,
bits stored."""
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.pixel_data_handlers import gdcm_handler

stream_path, out_path, syntax, rows, columns, samples, allocated, stored = sys.argv[1:9]
ds = Dataset()
ds.file_meta = FileMetaDataset()
ds.file_meta.TransferSyntaxUID = syntax
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.Rows = int(rows)
ds.Columns = int(columns)
ds.SamplesPerPixel = int(samples)
ds.BitsAllocated = int(allocated)
ds.BitsStored = int(stored)
ds.HighBit = int(stored) - 1
ds.PixelRepresentation = 0
ds.PhotometricInterpretation = "RGB" if int(samples) == 3 else "MONOCHROME2"
if int(samples) == 3:
    ds.PlanarConfiguration = 0
with open(stream_path, "rb") as f:
    ds.PixelData = encapsulate([f.read()])
ds["PixelData"].VR = "OB"
ds.NumberOfFrames = 1
pydicom.config.pixel_data_handlers = [gdcm_handler]
pixels = ds.pixel_array.astype("<u2")
with open(out_path, "wb") as f:
    f.write(pixels.tobytes())
