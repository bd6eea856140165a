#!/usr/bin/python3
"""Writes the DICOM files the reading tests fill from, with pydicom.

make_fixtures.py <folder> [--large]

Good files: the CR, DX and intra-oral images the plug-ins produce (private group 0009, block 0x11,
creator "IlmoDentalPrivate" for CR and "SOLVEX" for DX and intra-oral), the CR image in big-endian,
implicit-VR and bare data-set forms, a two-frame image and a JPEG lossless image whose one frame
spans three fragments, and two-frame images of two fragments a frame with and without an offset
table. Damaged files: no Rows, Bits Allocated 12, Pixel Data shorter than one frame with an element
behind it.
With --large, cr_large.dcm: a 2048 x 2304 16-bit CR image (9 MB) for the benchmarks.
"""
import os
import subprocess
import sys

import numpy
import pydicom
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.filebase import DicomBytesIO
from pydicom.filewriter import write_dataset
from pydicom.uid import (ExplicitVRBigEndian, ExplicitVRLittleEndian, ImplicitVRLittleEndian,
                         JPEGLosslessSV1)

CR = "1.2.840.10008.5.1.4.1.1.1"
DX = "1.2.840.10008.5.1.4.1.1.1.1"
IO = "1.2.840.10008.5.1.4.1.1.1.3"
ROOT = "2.25.4719306.999"


def pixels(rows, columns, frames=1, seed=7, bits_stored=12):
    """Little-endian 16-bit samples: a ramp with a pseudo-random texture, distinct per frame."""
    generator = numpy.random.default_rng(seed)
    r = numpy.arange(rows, dtype=numpy.uint32).reshape(rows, 1)
    c = numpy.arange(columns, dtype=numpy.uint32).reshape(1, columns)
    out = []
    for f in range(frames):
        noise = generator.integers(0, 2048, size=(rows, columns), dtype=numpy.uint32)
        value = (r * 37 + c * 11 + f * 1000 + noise) & ((1 << bits_stored) - 1)
        out.append(value.astype("<u2").tobytes())
    return b"".join(out)


def base(sop_class, modality, name, number, charset=None):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = f"{ROOT}.{number}.1"
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    meta.ImplementationClassUID = f"{ROOT}.0"
    meta.ImplementationVersionName = "FIXTURES"
    ds = FileDataset(name, {}, file_meta=meta, preamble=b"\0" * 128)
    if charset:
        ds.SpecificCharacterSet = charset
    ds.SOPClassUID = sop_class
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.InstanceCreationDate = "20261216"
    ds.InstanceCreationTime = "101530"
    ds.StudyDate = "20261215"
    ds.StudyTime = "093000"
    ds.SeriesDate = "20261215"
    ds.SeriesTime = "093512.25"
    ds.ContentDate = "20261215"
    ds.ContentTime = "093513"
    ds.AccessionNumber = f"ACC{number}"
    ds.Modality = modality
    ds.Manufacturer = "Velor Imaging"
    ds.InstitutionName = "Clinique du Parc"
    ds.InstitutionAddress = "12 rue des Lilas"
    ds.StationName = "STATION-2"
    ds.ReferringPhysicianName = "Martin^Claire^^Dr"
    ds.StudyDescription = "Bitewing series"
    ds.SeriesDescription = f"{modality} series"
    ds.InstitutionalDepartmentName = "Radiology"
    ds.OperatorsName = ["Operator^One", "Operator^Two"]
    ds.ManufacturerModelName = f"Model-{modality}"
    ds.PatientName = "Dupont^Jean^Pierre"
    ds.PatientID = f"PID-{number}"
    ds.PatientBirthDate = "19700412"
    ds.PatientSex = "M"
    ds.OtherPatientIDs = ["OLD-1", "OLD-2"]
    ds.PatientComments = "No known allergies"
    ds.PatientSize = "1.82"
    ds.PatientWeight = "77.5"
    ds.DeviceSerialNumber = "SN-0042"
    ds.SoftwareVersions = ["1.2", "3.4b"]
    ds.StudyInstanceUID = f"{ROOT}.{number}.2"
    ds.SeriesInstanceUID = f"{ROOT}.{number}.3"
    ds.StudyID = "S1"
    ds.SeriesNumber = "3"
    ds.InstanceNumber = "7"
    ds.AcquisitionNumber = "1"
    ds.PatientOrientation = ["A", "F"]
    ds.ImageType = ["ORIGINAL", "PRIMARY"]
    ds.BodyPartExamined = "JAW"
    ds.KVP = "70"
    ds.ExposureTime = "120"
    return ds


def image(ds, rows, columns, frames=1, bits_stored=12):
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = rows
    ds.Columns = columns
    ds.BitsAllocated = 16
    ds.BitsStored = bits_stored
    ds.HighBit = bits_stored - 1
    ds.PixelRepresentation = 0
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.PixelData = pixels(rows, columns, frames, seed=rows + columns, bits_stored=bits_stored)
    ds["PixelData"].VR = "OW"
    ds.WindowCenter = ["2048", "1024"]
    ds.WindowWidth = ["4096", "2048"]
    ds.RescaleIntercept = "0"
    ds.RescaleSlope = "1"
    ds.RescaleType = "US"


def private(ds, creator, elements):
    block = ds.private_block(0x0009, creator, create=True)
    # The products write every private element in block 0x11: the creator stands at (0009,0011).
    assert block.block_start == 0x1100, block.block_start
    for offset, vr, value in elements:
        block.add_new(offset, vr, value)


def cr_image(number=1, rows=64, columns=48, charset=None):
    ds = base(CR, "CR", "cr.dcm", number, charset)
    ds.add_new(0x00090010, "LO", "PLACEHOLDER")  # keeps block 0x10 taken, so ours is 0x11
    private(ds, "IlmoDentalPrivate", [(0x7B, "LO", "Holder-B"), (0x7C, "US", 3)])
    del ds[0x00090010]
    ds.ViewPosition = "AP"
    ds.PlateType = "IP-2"
    ds.ImagerPixelSpacing = ["0.1", "0.125"]
    ds.PixelSpacing = ["0.0875", "0.09"]
    ds.XRayTubeCurrentInuA = "7000"
    image(ds, rows, columns)
    return ds


def dx_image(sop_class, modality, number, name):
    ds = base(sop_class, modality, name, number)
    ds.add_new(0x00090010, "LO", "PLACEHOLDER")
    private(ds, "SOLVEX", [(0x21, "US", 12), (0x22, "UI", f"{ROOT}.77"),
                           (0x24, "SS", [1, -2, 30, 40]), (0x33, "SS", -5), (0x34, "SS", 4000),
                           (0x35, "DS", ["1.5", "-2.25"]), (0x1E, "DS", ["100.5", "200.5"]),
                           (0x90, "CS", "PANORAMIC"), (0x96, "LO", "TRJ-2")])
    del ds[0x00090010]
    ds.PresentationIntentType = "FOR PRESENTATION"
    ds.ImageLaterality = "R"
    ds.PixelIntensityRelationship = "LIN"
    ds.PixelIntensityRelationshipSign = 1
    ds.PositionerType = "NONE"
    ds.XRayTubeCurrent = "8"
    ds.DistanceSourceToDetector = "1500.5"
    ds.ImagerPixelSpacing = ["0.05", "0.05"]
    ds.DetectorType = "SCINTILLATOR"
    ds.DetectorID = "DET-9"
    image(ds, 40, 56)
    return ds


def save(ds, folder, name, syntax=ExplicitVRLittleEndian, bare=False):
    ds.file_meta.TransferSyntaxUID = syntax
    ds.is_little_endian = syntax != ExplicitVRBigEndian
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    path = os.path.join(folder, name)
    if bare:
        # A bare data set starts with its group length (0008,0000), as the readers expect.
        def encode(dataset):
            buffer = DicomBytesIO()
            buffer.is_little_endian = True
            buffer.is_implicit_VR = True
            write_dataset(buffer, dataset)
            return buffer.getvalue()

        group8 = Dataset()
        for element in ds:
            if element.tag.group == 0x0008:
                group8.add(element)
        length = len(encode(group8))
        header = (0x0008).to_bytes(2, "little") + (0).to_bytes(2, "little")
        header += (4).to_bytes(4, "little") + length.to_bytes(4, "little")
        with open(path, "wb") as out:
            out.write(header + encode(ds))
    else:
        ds.save_as(path, write_like_original=False)
    return path


def big_endian_pixels(ds):
    words = ds.PixelData
    ds.PixelData = b"".join(words[i + 1:i + 2] + words[i:i + 1] for i in range(0, len(words), 2))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    save(cr_image(), folder, "cr.dcm")
    save(dx_image(DX, "DX", 2, "dx.dcm"), folder, "dx.dcm")
    io = dx_image(IO, "IO", 3, "io.dcm")
    io.add_new(0x00091136, "DS", ["1", "2", "3", "4", "5", "6"])
    save(io, folder, "io.dcm")

    save(cr_image(4), folder, "cr_implicit.dcm", ImplicitVRLittleEndian)
    save(cr_image(5), folder, "cr_bare.dcm", ImplicitVRLittleEndian, bare=True)
    big = cr_image(6)
    big_endian_pixels(big)  # pydicom writes the bytes as given; big endian wants swapped words
    save(big, folder, "cr_bigendian.dcm", ExplicitVRBigEndian)

    latin = cr_image(8, charset="ISO_IR 100")
    latin.PatientName = "Müller^Jürgen"
    latin.InstitutionName = "Clinique Hélène"
    save(latin, folder, "cr_latin1.dcm")

    two = cr_image(9)
    image(two, 24, 20, frames=2)
    save(two, folder, "cr_two_frames.dcm")

    no_rows = cr_image(10)
    del no_rows.Rows
    save(no_rows, folder, "bad_no_rows.dcm")

    bits12 = cr_image(11)
    bits12.BitsAllocated = 12
    save(bits12, folder, "bad_bits12.dcm")

    short = cr_image(12)
    short.PixelData = short.PixelData[: len(short.PixelData) // 2]
    short.add_new(0xFFFCFFFC, "OB", b"\xAB" * 4096)  # bytes that a frame read must not return
    save(short, folder, "bad_short_pixels.dcm")

    # One JPEG lossless frame (12-bit precision) in three fragments, the offset table empty:
    # encoded by DCMTK.
    native = save(cr_image(13, rows=32, columns=32), folder, "jpeg_native.dcm")
    jpeg = os.path.join(folder, "jpeg_one.dcm")
    subprocess.run(["dcmcjpeg", "+e1", "+pl", "+bt", native, jpeg], check=True)
    os.remove(native)
    one = pydicom.dcmread(jpeg)
    frame = next(pydicom.encaps.generate_pixel_data_frame(one.PixelData))
    one.PixelData = encapsulate([frame], fragments_per_frame=3, has_bot=False)
    save(one, folder, "jpeg_fragments.dcm", JPEGLosslessSV1)
    # Two frames, each in two fragments, with and without the offset table.
    two = pydicom.dcmread(jpeg)
    two.NumberOfFrames = 2
    two.PixelData = encapsulate([frame, frame], fragments_per_frame=2, has_bot=True)
    save(two, folder, "jpeg_two_frames_bot.dcm", JPEGLosslessSV1)
    two.PixelData = encapsulate([frame, frame], fragments_per_frame=2, has_bot=False)
    save(two, folder, "jpeg_two_frames_no_bot.dcm", JPEGLosslessSV1)
    os.remove(jpeg)

    if "--large" in sys.argv:
        save(cr_image(20, rows=2304, columns=2048), folder, "cr_large.dcm")


if __name__ == "__main__":
    main()
