#!/usr/bin/python3
"""Writes DICOM files that one image may take in several forms, each with what an outside reader
gives from it, for the reading tests: padding values, samples above Bits Stored, colour in planes.

make_pixel_answers.py <folder> [padding|bits|colour|padded|ybr]...

For every <name>.dcm with pixels it writes <name>.ref: frame 0 (or every frame) as the outside
decoder gives it (samples of the file's Bits Allocated, little endian, colour samples interleaved)
and prints "<name>.dcm<TAB><frames><TAB><decoder>"; the padding files print
"<name>.dcm<TAB>padding<TAB><value pydicom reads>".
- padding_<form>.dcm: Pixel Padding Value -20000 as SS in explicit little and big endian (also
  with Pixel Representation 0: the VR says it), and in implicit VR with Pixel Representation 1;
  45536 in implicit VR with Pixel Representation 0.
- high_native.dcm, high_j2k.dcm, high_jpeg.dcm: samples 1311..65535 (16 bits used) in a
  Bits Stored 12 image: native, JPEG 2000 at 16-bit precision (opj_compress) and lossless JPEG
  (gdcmconv). GDCM's image reader keeps the 12 stored bits of every sample of the native and
  JPEG forms; that is the reference of all three.
- signed_j2k_p16.dcm: signed 12-bit samples (-2048..2047, -1 among them) coded as 16-bit signed
  JPEG 2000; GDCM keeps the 12 stored bits, sign-extended.
- high_jpeg_two_frames.dcm, signed_jpeg_two_frames.dcm: two frames of 16-bit words in a Bits
  Stored 12 image, lossless JPEG at 16-bit precision (gdcmconv), unsigned and relabelled signed;
  GDCM keeps the stored bits of both frames (sign-extended for the signed file).
- planar_<name>.dcm: pydicom's colour files (JPEG 2000 with the reversible transform, lossless
  JPEG RGB, baseline YBR_FULL) and a JPEG 2000 RGB stream without the transform, labelled Planar
  Configuration 1; the stream's layout stands, so the reference is that of the same stream
  labelled 0 (dcmdjpeg or gdcmconv --raw).
- ict_j2k.dcm, planar_ict_j2k.dcm: the RGB image in lossy JPEG 2000 with the irreversible
  transform, labelled YBR_ICT, Planar Configuration 0 and 1; decoded by GDCM (to RGB).
- ybr_jpeg.dcm: two colour frames in baseline JPEG labelled YBR_FULL (dcmcjpeg +cy +s4); the
  reference is the JPEG decoded to RGB by dcmdjpeg. ybr_raw.dcm, ybr_raw_planar.dcm (no line, no
  reference): its samples decompressed without conversion, still YBR_FULL, by gdcmconv --raw
  (Planar Configuration 0) and dcmdjpeg +cn +pl (1).
- padded_eoi_two_frames.dcm: two lossless JPEG frames, each in two fragments without an offset
  table, every stream followed by two zero bytes; decoded by dcmdjpeg.
"""
import os
import subprocess
import sys

import gdcm
import numpy
import pydicom
from pydicom.encaps import encapsulate
from pydicom.uid import ExplicitVRBigEndian, ExplicitVRLittleEndian, ImplicitVRLittleEndian

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import cr_image, save  # noqa: E402

PYDICOM_FILES = os.path.join(os.path.dirname(pydicom.__file__), "data", "test_files")
JPEG2000_LOSSLESS = "1.2.840.10008.1.2.4.90"
JPEG2000 = "1.2.840.10008.1.2.4.91"


def gdcm_pixels(path):
    """The frames as GDCM's image reader gives them (it keeps the stored bits of every sample)."""
    reader = gdcm.ImageReader()
    reader.SetFileName(path)
    assert reader.Read(), path
    # The buffer comes as a str of the bytes' surrogate escapes.
    return reader.GetImage().GetBuffer().encode("utf-8", "surrogateescape")


def dcmdjpeg_pixels(path):
    subprocess.run(["dcmdjpeg", path, path + ".raw.dcm"], check=True)
    pixels = pydicom.dcmread(path + ".raw.dcm").PixelData
    os.remove(path + ".raw.dcm")
    return pixels


def write_reference(folder, name, pixels, frames, decoder):
    with open(os.path.join(folder, name[:-4] + ".ref"), "wb") as out:
        out.write(pixels)
    print(f"{name}\t{frames}\t{decoder}")


def j2k(folder, samples, precision, signed, mct=None, lossy=False):
    """One JPEG 2000 stream of opj_compress (samples: rows x columns [x 3])."""
    raw = os.path.join(folder, "stream.raw")
    stream = os.path.join(folder, "stream.j2k")
    rows, columns = samples.shape[:2]
    components = 1 if samples.ndim == 2 else samples.shape[2]
    planes = samples if components == 1 else numpy.moveaxis(samples, 2, 0)
    # OpenJPEG's raw input: planes of big-endian samples, one byte each up to 8 bits.
    width = 1 if precision <= 8 else 2
    planes.astype(f">{'i' if signed else 'u'}{width}").tofile(raw)
    command = ["opj_compress", "-i", raw, "-o", stream, "-F",
               f"{columns},{rows},{components},{precision},{'s' if signed else 'u'}"]
    if mct is not None:
        command += ["-mct", str(mct)]
    if lossy:
        command += ["-I", "-r", "4"]
    command += ["-n", "2"]
    subprocess.run(command, check=True, capture_output=True)
    with open(stream, "rb") as f:
        data = f.read()
    os.remove(raw)
    os.remove(stream)
    return data


def padding_files(folder):
    for name, syntax, representation, vr, value in (
            ("padding_explicit.dcm", ExplicitVRLittleEndian, 1, "SS", -20000),
            ("padding_explicit_unsigned_pixels.dcm", ExplicitVRLittleEndian, 0, "SS", -20000),
            ("padding_big.dcm", ExplicitVRBigEndian, 1, "SS", -20000),
            ("padding_implicit.dcm", ImplicitVRLittleEndian, 1, "SS", -20000),
            ("padding_implicit_unsigned.dcm", ImplicitVRLittleEndian, 0, "US", 45536)):
        ds = cr_image(60 + len(name), rows=4, columns=4)
        ds.PixelRepresentation = representation
        ds.add_new(0x00280120, vr, value)
        path = save(ds, folder, name, syntax)
        read = pydicom.dcmread(path)
        print(f"{name}\tpadding\t{read.PixelPaddingValue}")


def high_bits(folder):
    rows, columns = 16, 12
    generator = numpy.random.default_rng(11)
    samples = generator.integers(1311, 65536, (rows, columns), dtype=numpy.uint32)
    samples[0, 0] = 1311
    samples[0, 1] = 65535

    def image(number):
        ds = cr_image(number, rows=rows, columns=columns)
        ds.BitsStored = 12
        ds.HighBit = 11
        return ds

    ds = image(70)
    ds.PixelData = samples.astype("<u2").tobytes()
    path = save(ds, folder, "high_native.dcm")
    write_reference(folder, "high_native.dcm", gdcm_pixels(path), 1, "gdcm")

    path = os.path.join(folder, "high_jpeg.dcm")
    subprocess.run(["gdcmconv", "--jpeg", os.path.join(folder, "high_native.dcm"), path],
                   check=True, capture_output=True)
    kept = gdcm_pixels(path)
    write_reference(folder, "high_jpeg.dcm", kept, 1, "gdcm")

    # GDCM raises Bits Stored to a JPEG 2000 stream's precision instead: the same samples keep
    # their stored bits as they do in the other two forms.
    ds = image(71)
    ds.PixelData = encapsulate([j2k(folder, samples, 16, False)])
    ds["PixelData"].VR = "OB"
    path = save(ds, folder, "high_j2k.dcm", JPEG2000_LOSSLESS)
    assert gdcm_pixels(path) == samples.astype("<u2").tobytes()
    write_reference(folder, "high_j2k.dcm", kept, 1, "gdcm (JPEG)")

    signed = (numpy.arange(rows * columns).reshape(rows, columns) * 29 % 4096 - 2048)
    signed[0, 0] = -1
    signed[0, 1] = -2048
    signed[0, 2] = 2047
    ds = image(72)
    ds.PixelRepresentation = 1
    ds.PixelData = encapsulate([j2k(folder, signed, 16, True)])
    ds["PixelData"].VR = "OB"
    path = save(ds, folder, "signed_j2k_p16.dcm", JPEG2000_LOSSLESS)
    pixels = gdcm_pixels(path)
    assert numpy.array_equal(numpy.frombuffer(pixels, "<i2").reshape(rows, columns), signed)
    write_reference(folder, "signed_j2k_p16.dcm", pixels, 1, "gdcm")

    # Two frames of lossless JPEG at 16-bit precision (GDCM codes every bit of the words), read
    # unsigned and, relabelled, signed: every frame keeps its stored bits.
    words = generator.integers(0, 65536, (2, rows, columns), dtype=numpy.uint32)
    ds = image(76)
    ds.NumberOfFrames = 2
    ds.PixelData = words.astype("<u2").tobytes()
    native = save(ds, folder, "high_native_two_frames.dcm")
    path = os.path.join(folder, "high_jpeg_two_frames.dcm")
    subprocess.run(["gdcmconv", "--jpeg", native, path], check=True, capture_output=True)
    os.remove(native)
    streams = pydicom.encaps.generate_pixel_data_frame(pydicom.dcmread(path).PixelData, 2)
    assert all(stream[stream.find(b"\xff\xc3") + 4] == 16 for stream in streams)
    kept = words & 0xFFF
    pixels = gdcm_pixels(path)
    assert pixels == kept.astype("<u2").tobytes()
    write_reference(folder, "high_jpeg_two_frames.dcm", pixels, 2, "gdcm")
    ds = pydicom.dcmread(path)
    ds.PixelRepresentation = 1
    name = "signed_jpeg_two_frames.dcm"
    path = os.path.join(folder, name)
    ds.save_as(path)
    pixels = gdcm_pixels(path)
    assert pixels == ((kept.astype(numpy.int32) ^ 0x800) - 0x800).astype("<i2").tobytes()
    write_reference(folder, name, pixels, 2, "gdcm")


def rgb_image(number, rows, columns, sop_class, planar):
    """An 8-bit RGB secondary capture image of the given class, without the CR's windows."""
    ds = cr_image(number, rows=rows, columns=columns)
    ds.SOPClassUID = sop_class
    ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID
    ds.Modality = "OT"
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = "RGB"
    ds.PlanarConfiguration = planar
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    for window in ("WindowCenter", "WindowWidth"):
        if window in ds:
            delattr(ds, window)
    return ds


def planar_colour(folder):
    for source, decoder in (("GDCMJ2K_TextGBR.dcm", "gdcm"), ("SC_rgb_jpeg_gdcm.dcm", "dcmdjpeg"),
                            ("SC_rgb_jpeg_dcmtk.dcm", "dcmdjpeg")):
        ds = pydicom.dcmread(os.path.join(PYDICOM_FILES, source))
        name = "planar_" + source
        ds.PlanarConfiguration = 1
        path = os.path.join(folder, name)
        ds.save_as(path)
        original = os.path.join(PYDICOM_FILES, source)
        pixels = gdcm_pixels(original) if decoder == "gdcm" else dcmdjpeg_pixels(original)
        write_reference(folder, name, pixels, 1, decoder)

    # RGB in JPEG 2000 without the component transform.
    rows, columns = 10, 14
    generator = numpy.random.default_rng(5)
    rgb = generator.integers(0, 256, (rows, columns, 3), dtype=numpy.uint32)
    ds = rgb_image(73, rows, columns, "1.2.840.10008.5.1.4.1.1.7", planar=1)
    ds.PixelData = encapsulate([j2k(folder, rgb, 8, False, mct=0)])
    ds["PixelData"].VR = "OB"
    name = "planar_j2k_rgb_no_mct.dcm"
    path = save(ds, folder, name, JPEG2000_LOSSLESS)
    assert gdcm_pixels(path) == rgb.astype("u1").tobytes()
    write_reference(folder, name, rgb.astype("u1").tobytes(), 1, "numpy")

    # The irreversible transform (lossy): labelled YBR_ICT, decoded to RGB.
    ds.PixelData = encapsulate([j2k(folder, rgb, 8, False, mct=1, lossy=True)])
    ds.PhotometricInterpretation = "YBR_ICT"
    ds.LossyImageCompression = "01"
    for planar, name in ((0, "ict_j2k.dcm"), (1, "planar_ict_j2k.dcm")):
        ds.PlanarConfiguration = planar
        path = save(ds, folder, name, JPEG2000)
        write_reference(folder, name, gdcm_pixels(path), 1, "gdcm")


def ybr_full(folder):
    rows, columns = 18, 21
    generator = numpy.random.default_rng(17)
    y, x = numpy.mgrid[0:rows, 0:columns]
    rgb = numpy.stack([x * 12 % 256, y * 14 % 256, (x * y) % 256], -1)
    rgb = numpy.stack([rgb, 255 - rgb])
    # Noise, saturated colours and greys: chroma far from its centre, results past both ends.
    rgb[:, ::3, ::4] = generator.integers(0, 256, rgb[:, ::3, ::4].shape)
    rgb[:, -2:, :6] = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0], [0, 0, 0],
                       [255, 255, 255]]
    # Multi-frame True Color Secondary Capture: GDCM writes no multi-frame image of the plain one.
    ds = rgb_image(77, rows, columns, "1.2.840.10008.5.1.4.1.1.7.4", planar=0)
    ds.NumberOfFrames = 2
    ds.PixelData = rgb.astype("u1").tobytes()
    native = save(ds, folder, "ybr_rgb_native.dcm")
    # Baseline JPEG in YCbCr without subsampling: labelled YBR_FULL.
    jpeg = os.path.join(folder, "ybr_jpeg.dcm")
    subprocess.run(["dcmcjpeg", "+eb", "+cy", "+s4", native, jpeg], check=True)
    os.remove(native)
    # The decompressed files keep YBR_FULL: GDCM's in pixels, DCMTK's (no conversion) in planes.
    raw = os.path.join(folder, "ybr_raw.dcm")
    subprocess.run(["gdcmconv", "--raw", jpeg, raw], check=True, capture_output=True)
    planar = os.path.join(folder, "ybr_raw_planar.dcm")
    subprocess.run(["dcmdjpeg", "+cn", "+pl", jpeg, planar], check=True)
    pixel_ds, plane_ds = pydicom.dcmread(raw), pydicom.dcmread(planar)
    assert (pydicom.dcmread(jpeg).PhotometricInterpretation, pixel_ds.PhotometricInterpretation,
            plane_ds.PhotometricInterpretation) == ("YBR_FULL",) * 3
    assert (pixel_ds.PlanarConfiguration, plane_ds.PlanarConfiguration) == (0, 1)
    ybr = numpy.frombuffer(pixel_ds.PixelData, "u1").reshape(2, rows, columns, 3)
    planes = numpy.frombuffer(plane_ds.PixelData, "u1").reshape(2, 3, rows, columns)
    assert numpy.array_equal(numpy.moveaxis(planes, 1, 3), ybr)
    # The IJG code converts the stream to RGB (dcmdjpeg's default).
    write_reference(folder, "ybr_jpeg.dcm", dcmdjpeg_pixels(jpeg), 2, "dcmdjpeg")


def padded_eoi(folder):
    ds = cr_image(74, rows=20, columns=16)
    ds.NumberOfFrames = 2
    generator = numpy.random.default_rng(9)
    ds.PixelData = generator.integers(0, 4096, (2, 20, 16), dtype=numpy.uint32).astype(
        "<u2").tobytes()
    native = save(ds, folder, "padded_native.dcm")
    single = os.path.join(folder, "padded_single.dcm")
    subprocess.run(["dcmcjpeg", native, single], check=True)
    streams = list(pydicom.encaps.generate_pixel_data_frame(pydicom.dcmread(single).PixelData, 2))
    fragments = []
    for stream in streams:
        stream = stream.rstrip(b"\0") + b"\0\0"
        half = len(stream) // 2 & ~1
        fragments += [stream[:half], stream[half:]]
    ds = pydicom.dcmread(single)
    ds.PixelData = encapsulate(fragments, fragments_per_frame=1, has_bot=False)
    name = "padded_eoi_two_frames.dcm"
    path = os.path.join(folder, name)
    ds.save_as(path)
    pixels = dcmdjpeg_pixels(path)
    assert pixels == pydicom.dcmread(native).PixelData
    write_reference(folder, name, pixels, 2, "dcmdjpeg")
    os.remove(native)
    os.remove(single)


PARTS = {"padding": padding_files, "bits": high_bits, "colour": planar_colour,
         "padded": padded_eoi, "ybr": ybr_full}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for part in sys.argv[2:] or PARTS:
        PARTS[part](folder)


if __name__ == "__main__":
    main()
