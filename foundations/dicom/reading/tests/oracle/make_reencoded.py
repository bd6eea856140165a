#!/usr/bin/python3
"""Writes DICOM files as other systems encode them, each with the pixels an outside decoder reads
from it, for the reading tests.

make_reencoded.py <folder>

For every <name>.dcm it writes <name>.ref: frame 0 as the outside decoder gives it (samples of
the file's Bits Allocated, little endian, colour samples interleaved), and prints one line
"<name>.dcm<TAB><decoder>".
- cr_lossless_dcmtk.dcm, cr_lossless_gdcm.dcm: a 12-bit CR image compressed by dcmcjpeg and by
  gdcmconv with their default lossless settings (both write 16-bit sample precision); decoded
  by dcmdjpeg.
- signed_j2k.dcm: signed 12-bit samples (Pixel Representation 1) compressed by opj_compress and
  wrapped by pydicom; decoded by gdcmconv --raw, which must also give the samples back exactly.
- rgb_no_app14.dcm, rgb_app14.dcm: pydicom's RGB baseline files without and with the Adobe
  marker; decoded by dcmdjpeg, which follows Photometric Interpretation.
- cr_pixel_spacing_only.dcm: a native CR image with Pixel Spacing and no Imager Pixel Spacing.
"""
import os
import shutil
import subprocess
import sys

import numpy
import pydicom
from pydicom.encaps import encapsulate

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import cr_image, save  # noqa: E402

PYDICOM_FILES = os.path.join(os.path.dirname(pydicom.__file__), "data", "test_files")
JPEG2000_LOSSLESS = "1.2.840.10008.1.2.4.90"


def native_pixels(path):
    """The Pixel Data bytes of a native (decoded) file."""
    return pydicom.dcmread(path).PixelData


def decoded_by(tool, source, folder):
    out = os.path.join(folder, "decoded.dcm")
    if tool == "dcmdjpeg":
        subprocess.run(["dcmdjpeg", source, out], check=True)
    else:
        subprocess.run(["gdcmconv", "--raw", source, out], check=True, capture_output=True)
    pixels = native_pixels(out)
    os.remove(out)
    return pixels


def write_reference(folder, name, pixels, frame_bytes, decoder):
    with open(os.path.join(folder, name[:-4] + ".ref"), "wb") as out:
        out.write(pixels[:frame_bytes])
    print(f"{name}\t{decoder}")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    native = save(cr_image(30, rows=40, columns=36), folder, "cr_native.dcm")
    frame_bytes = 40 * 36 * 2
    for name, command in (("cr_lossless_dcmtk.dcm", ["dcmcjpeg"]),
                          ("cr_lossless_gdcm.dcm", ["gdcmconv", "--jpeg"])):
        path = os.path.join(folder, name)
        subprocess.run(command + [native, path], check=True, capture_output=True)
        pixels = decoded_by("dcmdjpeg", path, folder)
        assert pixels == native_pixels(native), name  # lossless
        write_reference(folder, name, pixels, frame_bytes, "dcmdjpeg")

    # Signed 12-bit samples over the whole range, compressed losslessly by OpenJPEG's tool.
    rows, columns = 24, 20
    generator = numpy.random.default_rng(3)
    ramp = numpy.arange(rows * columns).reshape(rows, columns) * 17 % 4096 - 2048
    samples = (ramp + generator.integers(-40, 40, (rows, columns))).clip(-2048, 2047)
    raw = os.path.join(folder, "signed.raw")
    stream = os.path.join(folder, "signed.j2k")
    samples.astype(">i2").tofile(raw)
    subprocess.run(["opj_compress", "-i", raw, "-o", stream, "-F", f"{columns},{rows},1,12,s",
                    "-n", "3"], check=True, capture_output=True)
    signed = cr_image(31, rows=rows, columns=columns)
    signed.PixelRepresentation = 1
    with open(stream, "rb") as j2k:
        signed.PixelData = encapsulate([j2k.read()])
    signed["PixelData"].VR = "OB"
    signed.LossyImageCompression = "00"
    path = save(signed, folder, "signed_j2k.dcm", JPEG2000_LOSSLESS)
    pixels = decoded_by("gdcmconv", path, folder)
    assert pixels == samples.astype("<i2").tobytes(), "gdcmconv does not give the samples back"
    write_reference(folder, "signed_j2k.dcm", pixels, rows * columns * 2, "gdcmconv")
    os.remove(raw)
    os.remove(stream)

    for name, source in (("rgb_no_app14.dcm", "SC_jpeg_no_color_transform.dcm"),
                         ("rgb_app14.dcm", "SC_jpeg_no_color_transform_2.dcm")):
        path = os.path.join(folder, name)
        shutil.copyfile(os.path.join(PYDICOM_FILES, source), path)
        ds = pydicom.dcmread(path)
        size = ds.Rows * ds.Columns * 3 * (ds.BitsAllocated // 8)
        write_reference(folder, name, decoded_by("dcmdjpeg", path, folder), size, "dcmdjpeg")

    spacing = cr_image(32, rows=16, columns=12)
    del spacing.ImagerPixelSpacing
    path = save(spacing, folder, "cr_pixel_spacing_only.dcm")
    write_reference(folder, "cr_pixel_spacing_only.dcm", native_pixels(path), 16 * 12 * 2,
                    "pydicom")
    os.remove(native)


if __name__ == "__main__":
    main()
