"""Writes a DICOM file as an acquisition plug-in stores it, for the data-source tests.

usage: make_acquired_dicom.py PATH --plate TYPE [--photometric MONOCHROME1|MONOCHROME2]
       [--bits N] [--rows R] [--columns C] [--spacing "0.1\\0.12"]

A computed-radiography image (Plate Type selects the modality code) whose samples run through
every value of the stored bits, row by row: sample i is i modulo 2^bits.
"""
import argparse

import numpy
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

CR_IMAGE_STORAGE = "1.2.840.10008.5.1.4.1.1.1"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("path")
    parser.add_argument("--plate", default="Vemra IO")
    parser.add_argument("--photometric", default="MONOCHROME2")
    parser.add_argument("--bits", type=int, default=12)
    parser.add_argument("--rows", type=int, default=64)
    parser.add_argument("--columns", type=int, default=64)
    parser.add_argument("--spacing", default="0.1\\0.12")
    args = parser.parse_args()

    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = CR_IMAGE_STORAGE
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian

    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = CR_IMAGE_STORAGE
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.PatientName = "Test^Patient"
    ds.PatientID = "42"
    ds.Modality = "CR"
    ds.Manufacturer = "Solvex"
    ds.PlateType = args.plate
    ds.ImagerPixelSpacing = args.spacing.split("\\")
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = args.photometric
    ds.Rows = args.rows
    ds.Columns = args.columns
    container = 8 if args.bits <= 8 else 16
    ds.BitsAllocated = container
    ds.BitsStored = args.bits
    ds.HighBit = args.bits - 1
    ds.PixelRepresentation = 0
    count = args.rows * args.columns
    values = numpy.arange(count, dtype=numpy.uint32) % (1 << args.bits)
    ds.PixelData = values.astype(numpy.uint8 if container == 8 else "<u2").tobytes()
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(args.path, write_like_original=False)


if __name__ == "__main__":
    main()
