"""Outside references for the JPEG, JPEG 2000 and DICOM codecs.

make-dicom DIR     DICOM files made by pydicom, DCMTK and GDCM tools, with the pixels pydicom
                   (with GDCM) reads for each, written to DIR/manifest.txt and DIR/<name>.raw.
make-jpeg DIR      lossy JPEG files written by Pillow (grey, colour with each chroma subsampling,
                   progressive, odd sizes) with the pixels Pillow decodes, in the manifest form
                   of make-dicom.
check-jpeg DIR     our JPEG streams (DIR/*.jpg with DIR/<name>.src) decoded by DCMTK's dcmdjpeg,
                   their frame markers and comments (rdjpgcom).
check-j2k DIR      our JPEG 2000 files decoded by opj_decompress and described by opj_dump.
check-sc DIR       our Secondary Capture files against dciodvfy, dcmdump and pydicom.

Raw files: little-endian uint16 samples, plane after plane, row after row.
"""

import os
import re
import shutil
import subprocess
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

failures = []


def fail(message):
    failures.append(message)


def run(*args):
    result = subprocess.run(list(args), capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{args[0]} failed: {result.stderr.strip()} {result.stdout.strip()}")
    return result.stdout + result.stderr


def pattern(width, height, channels, bits):
    y, x = np.mgrid[0:height, 0:width]
    planes = [((x * 37 + y * 101 + p * 53 + x * y * 7) & ((1 << bits) - 1)) for p in range(channels)]
    return np.stack(planes).astype(np.uint16)  # planes, rows, columns


def smooth(width, height, channels, bits):
    y, x = np.mgrid[0:height, 0:width]
    planes = [((x * 3 + y * 5 + p * 40) % 1024) for p in range(channels)]
    scaled = [(p << (bits - 10)) if bits >= 10 else (p >> (10 - bits)) for p in planes]
    return np.stack(scaled).astype(np.uint16)


def write_raw(path, planes):
    np.asarray(planes, dtype="<u2").tofile(path)


def new_dataset(planes, bits_stored, photometric="MONOCHROME2"):
    channels, rows, columns = planes.shape
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = "OT"
    ds.PatientName = "Test"
    ds.PatientID = "1"
    ds.SamplesPerPixel = channels
    ds.PhotometricInterpretation = photometric
    if channels == 3:
        ds.PlanarConfiguration = 0
    ds.Rows = rows
    ds.Columns = columns
    allocated = 8 if bits_stored <= 8 else 16
    ds.BitsAllocated = allocated
    ds.BitsStored = bits_stored
    ds.HighBit = bits_stored - 1
    ds.PixelRepresentation = 0
    interleaved = np.moveaxis(planes, 0, -1) if channels == 3 else planes[0]
    ds.PixelData = interleaved.astype(np.uint8 if allocated == 8 else "<u2").tobytes()
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    return ds


def expected_from_pydicom(path):
    """The samples our loader should give, derived from what pydicom reads."""
    ds = pydicom.dcmread(path)
    array = ds.pixel_array.astype(np.int64)
    channels = int(ds.SamplesPerPixel)
    if channels == 1:
        array = array[np.newaxis]
    else:
        array = np.moveaxis(array, -1, 0)
    bits = int(ds.BitsStored)
    mask = (1 << bits) - 1
    if int(ds.PixelRepresentation) == 1:
        if int(ds.BitsAllocated) > 8:
            array = (array & mask) ^ (1 << (bits - 1))
        else:
            array = array & 0xFF
    if str(ds.PhotometricInterpretation).startswith("MONOCHROME1"):
        if int(ds.PixelRepresentation) == 1:
            # Inversion works on the stored bits before the offset.
            array = (mask - (array ^ (1 << (bits - 1)))) ^ (1 << (bits - 1))
        else:
            array = mask - array
    return array, bits


def make_dicom(folder):
    entries = []  # name, expectation, tolerance

    def add(name, expectation="load", tolerance=0):
        entries.append((name, expectation, tolerance))

    def path(name):
        return os.path.join(folder, name + ".dcm")

    grey12 = pattern(64, 48, 1, 12)
    grey16 = pattern(64, 48, 1, 16)
    grey8 = pattern(64, 48, 1, 8)
    rgb8 = pattern(40, 30, 3, 8)
    smooth12 = smooth(64, 48, 1, 12)
    new_dataset(grey12, 12).save_as(path("grey12"), write_like_original=False)
    new_dataset(grey16, 16).save_as(path("grey16"), write_like_original=False)
    new_dataset(grey8, 8).save_as(path("grey8"), write_like_original=False)
    new_dataset(rgb8, 8, "RGB").save_as(path("rgb8"), write_like_original=False)
    new_dataset(smooth12, 12).save_as(path("smooth12"), write_like_original=False)
    for name in ("grey12", "grey16", "grey8", "rgb8"):
        add(name)

    # img2dcm: a BMP becomes uncompressed pixel data, a JPEG stays JPEG baseline (refused).
    from PIL import Image

    Image.fromarray(grey8[0].astype(np.uint8)).save(os.path.join(folder, "img.bmp"))
    run("img2dcm", "-i", "BMP", os.path.join(folder, "img.bmp"), path("img2dcm_bmp"))
    add("img2dcm_bmp")
    Image.fromarray(grey8[0].astype(np.uint8)).save(os.path.join(folder, "img.jpg"), quality=90)
    run("img2dcm", os.path.join(folder, "img.jpg"), path("img2dcm_jpeg"))
    add("img2dcm_jpeg", "refuse")

    # DCMTK JPEG: lossless first order (SV1), lossless, extended 12-bit, baseline.
    for source in ("grey8", "grey12", "grey16", "rgb8"):
        run("dcmcjpeg", "+e1", path(source), path(source + "_sv1"))
        add(source + "_sv1")
    run("dcmcjpeg", "+el", path("grey16"), path("grey16_lossless"))
    add("grey16_lossless")
    run("dcmcjpeg", "+ee", "+q", "95", path("smooth12"), path("smooth12_extended"))
    add("smooth12_extended", "load", 2)
    run("dcmcjpeg", "+eb", path("grey8"), path("grey8_baseline"))
    add("grey8_baseline", "refuse")
    run("dcmcrle", path("grey12"), path("grey12_rle"))
    add("grey12_rle", "refuse")

    # Big endian: 8-bit data loads, deeper data is refused.
    run("dcmconv", "+tb", path("grey8"), path("grey8_big"))
    add("grey8_big")
    run("dcmconv", "+tb", path("grey12"), path("grey12_big"))
    add("grey12_big", "refuse")

    # GDCM JPEG 2000.
    for source in ("grey12", "grey16", "grey8"):
        run("gdcmconv", "--j2k", path(source), path(source + "_j2k"))
        add(source + "_j2k")

    run("gdcmconv", "--j2k", "--lossy", "-q", "60", path("smooth12"), path("smooth12_j2k_lossy"))
    add("smooth12_j2k_lossy", "load", 1)
    # An icon sequence of undefined length before the pixel data.
    run("gdcmconv", "--j2k", "--generate-icon", path("grey12"), path("grey12_j2k_icon"))
    add("grey12_j2k_icon")

    # MONOCHROME1 and signed data.
    shutil.copy(path("grey12"), path("grey12_mono1"))
    run("dcmodify", "-nb", "-m", "(0028,0004)=MONOCHROME1", path("grey12_mono1"))
    add("grey12_mono1")
    shutil.copy(path("grey12"), path("grey12_signed"))
    run("dcmodify", "-nb", "-m", "(0028,0103)=1", path("grey12_signed"))
    add("grey12_signed")
    shutil.copy(path("grey16"), path("grey16_signed"))
    run("dcmodify", "-nb", "-m", "(0028,0103)=1", path("grey16_signed"))
    add("grey16_signed")
    run("dcmcjpeg", "+e1", path("grey12_mono1"), path("grey12_mono1_sv1"))
    add("grey12_mono1_sv1")

    with open(os.path.join(folder, "manifest.txt"), "w") as manifest:
        for name, expectation, tolerance in entries:
            if expectation == "load":
                array, bits = expected_from_pydicom(path(name))
                write_raw(os.path.join(folder, name + ".raw"), array)
                channels, rows, columns = array.shape
                manifest.write(f"{name} load {tolerance} {columns} {rows} {channels} {bits}\n")
            else:
                ds = pydicom.dcmread(path(name), stop_before_pixels=True)
                manifest.write(f"{name} refuse {ds.file_meta.TransferSyntaxUID}\n")


def make_jpeg(folder):
    from PIL import Image

    # Colour edges and gradients, so that chroma subsampling and upsampling matter.
    def picture(width, height, channels):
        y, x = np.mgrid[0:height, 0:width]
        planes = [(x * 5 + y * 3 + p * 70 + ((x // 6 + y // 5 + p) % 3) * 60) % 256
                  for p in range(channels)]
        return np.stack(planes).astype(np.uint8)

    cases = [
        ("grey", 64, 48, 1, dict(quality=90)),
        ("rgb420", 64, 48, 3, dict(quality=90, subsampling=2)),
        ("rgb422", 64, 48, 3, dict(quality=90, subsampling=1)),
        ("rgb444", 64, 48, 3, dict(quality=75, subsampling=0)),
        ("rgb420_odd", 41, 31, 3, dict(quality=85, subsampling=2)),
        ("rgb_progressive", 40, 30, 3, dict(quality=90, progressive=True)),
    ]
    with open(os.path.join(folder, "manifest.txt"), "w") as manifest:
        for name, width, height, channels, options in cases:
            planes = picture(width, height, channels)
            image = Image.fromarray(planes[0] if channels == 1 else np.moveaxis(planes, 0, -1))
            path = os.path.join(folder, name + ".jpg")
            image.save(path, "JPEG", **options)
            decoded = np.asarray(Image.open(path))
            decoded = decoded[np.newaxis] if channels == 1 else np.moveaxis(decoded, -1, 0)
            write_raw(os.path.join(folder, name + ".raw"), decoded)
            manifest.write(f"{name} load 0 {width} {height} {channels} 8\n")


def frame_marker(data):
    i = 2
    while i + 4 < len(data):
        if data[i] != 0xFF:
            return None, None
        marker = data[i + 1]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return marker, data[i + 4]
        i += 2 + (data[i + 2] << 8 | data[i + 3])
    return None, None


def check_jpeg(folder):
    """Each NAME.jpg comes with NAME.src: 'width height channels bits marker tolerance comment'."""
    from pydicom.encaps import encapsulate

    syntax_of = {0xC0: "1.2.840.10008.1.2.4.50", 0xC1: "1.2.840.10008.1.2.4.51",
                 0xC3: "1.2.840.10008.1.2.4.70"}
    names = sorted(n[:-4] for n in os.listdir(folder) if n.endswith(".jpg"))
    if not names:
        fail("no JPEG files")
    for name in names:
        with open(os.path.join(folder, name + ".src")) as f:
            fields = f.read().split(" ", 6)
        width, height, channels, bits, marker, tolerance = map(int, fields[:6])
        comment = fields[6].rstrip("\n") if len(fields) > 6 else ""
        data = open(os.path.join(folder, name + ".jpg"), "rb").read()
        got_marker, precision = frame_marker(data)
        if got_marker != marker or precision != bits:
            fail(f"{name}: frame marker {got_marker} precision {precision}, expected {marker} {bits}")
            continue
        source = np.fromfile(os.path.join(folder, name + ".raw"), dtype="<u2").reshape(
            channels, height, width).astype(np.int64)
        ds = new_dataset(source.astype(np.uint16), bits, "RGB" if channels == 3 else "MONOCHROME2")
        ds.file_meta.TransferSyntaxUID = syntax_of[marker]
        ds.PixelData = encapsulate([data])
        ds["PixelData"].VR = "OB"
        ds["PixelData"].is_undefined_length = True
        if channels == 3 and marker != 0xC3:
            ds.PhotometricInterpretation = "YBR_FULL_422"
        encapsulated = os.path.join(folder, name + ".dcm")
        ds.save_as(encapsulated, write_like_original=False)
        decoded = os.path.join(folder, name + "_dcmtk.dcm")
        try:
            run("dcmdjpeg", encapsulated, decoded)
        except RuntimeError as error:
            fail(f"{name}: {error}")
            continue
        array = pydicom.dcmread(decoded).pixel_array.astype(np.int64)
        array = array[np.newaxis] if channels == 1 else np.moveaxis(array, -1, 0)
        worst = int(np.abs(array - source).max())
        if worst > tolerance:
            fail(f"{name}: dcmdjpeg differs by {worst}, allowed {tolerance}")
        if comment:
            text = run("rdjpgcom", os.path.join(folder, name + ".jpg")).strip()
            if text != comment:
                fail(f"{name}: rdjpgcom gives {text!r}, expected {comment!r}")
        print(f"{name}: marker {marker:#x}, dcmdjpeg difference {worst}")


def read_pnm(path):
    data = open(path, "rb").read()
    tokens = re.match(rb"(P[56])\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", data)
    if tokens is None:
        raise RuntimeError(f"{path}: not a PNM file: {data[:24]!r}")
    kind, width, height, maxval = tokens.group(1), *map(int, tokens.groups()[1:])
    channels = 3 if kind == b"P6" else 1
    dtype = ">u2" if maxval > 255 else "u1"
    array = np.frombuffer(data[tokens.end():], dtype=dtype)[: width * height * channels]
    return np.moveaxis(array.reshape(height, width, channels), -1, 0).astype(np.int64)


def check_j2k(folder):
    names = sorted(n for n in os.listdir(folder) if n.endswith((".j2k", ".jp2")))
    if not names:
        fail("no JPEG 2000 files")
    for name in names:
        stem = name[:-4]
        with open(os.path.join(folder, stem + ".src")) as f:
            width, height, channels, bits = map(int, f.read().split())
        source = np.fromfile(os.path.join(folder, stem + ".raw"), dtype="<u2").reshape(
            channels, height, width).astype(np.int64)
        out = os.path.join(folder, stem + (".pgm" if channels == 1 else ".ppm"))
        run("opj_decompress", "-i", os.path.join(folder, name), "-o", out)
        decoded = read_pnm(out)
        if decoded.shape != source.shape or not np.array_equal(decoded, source):
            fail(f"{name}: opj_decompress gives other samples")
        dump = run("opj_dump", "-i", os.path.join(folder, name))
        container = 8 if bits <= 8 else 16
        wanted = [f"numcomps={channels}", f"prec={container}", "numlayers=1",
                  f"mct={1 if channels == 3 else 0}", "numresolutions=6", "cblkw=2^6",
                  "cblkh=2^6", "qmfbid=1", "sgnd=0"]
        for item in wanted:
            if item not in dump:
                fail(f"{name}: opj_dump lacks {item}")
        is_jp2 = open(os.path.join(folder, name), "rb").read(12)[4:8] == b"jP  "
        if is_jp2 != name.lower().endswith(".jp2"):
            fail(f"{name}: container form does not follow the extension")
        print(f"{name}: opj_decompress identical, parameters {' '.join(wanted)}")


def check_sc(folder):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".dcm"))
    if len(names) < 2:
        fail("fewer than two Secondary Capture files")
    uids = {}
    for name in names:
        path = os.path.join(folder, name)
        result = subprocess.run(["dciodvfy", "-new", path], capture_output=True, text=True)
        errors = [line for line in (result.stdout + result.stderr).splitlines()
                  if line.startswith("Error")]
        if errors:
            fail(f"{name}: dciodvfy: {errors}")
        run("dcmdump", "+E", path)
        ds = pydicom.dcmread(path)
        stem = name[:-4]
        with open(os.path.join(folder, stem + ".src")) as f:
            width, height, channels, bits = map(int, f.read().split())
        source = np.fromfile(os.path.join(folder, stem + ".raw"), dtype="<u2").reshape(
            channels, height, width).astype(np.int64)
        array = ds.pixel_array.astype(np.int64)
        array = array[np.newaxis] if channels == 1 else np.moveaxis(array, -1, 0)
        if not np.array_equal(array, source):
            fail(f"{name}: pydicom reads other samples")
        if ds.SOPClassUID != "1.2.840.10008.5.1.4.1.1.7" or ds.BitsStored != bits:
            fail(f"{name}: SOP class {ds.SOPClassUID}, bits stored {ds.BitsStored}")
        if ds.file_meta.MediaStorageSOPInstanceUID != ds.SOPInstanceUID:
            fail(f"{name}: meta and data set instance UIDs differ")
        for uid in (ds.SOPInstanceUID, ds.StudyInstanceUID, ds.SeriesInstanceUID):
            if not re.fullmatch(r"[0-9]+(\.[0-9]+)*", uid) or len(uid) > 64:
                fail(f"{name}: invalid UID {uid}")
            if uid in uids:
                fail(f"{name}: UID {uid} also in {uids[uid]}")
            uids[uid] = name
        print(f"{name}: dciodvfy without errors, pydicom reads the samples")


def main():
    command, folder = sys.argv[1], sys.argv[2]
    {"make-dicom": make_dicom, "make-jpeg": make_jpeg, "check-jpeg": check_jpeg, "check-j2k": check_j2k,
     "check-sc": check_sc}[command](folder)
    for message in failures:
        print("FAIL", message)
    print("RESULT", "FAIL" if failures else "OK")


if __name__ == "__main__":
    main()
