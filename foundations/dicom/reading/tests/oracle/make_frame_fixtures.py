#!/usr/bin/python3
"""Writes DICOM files whose frames other systems lay out or label in ways that are easy to read
wrongly, each with the pixels an outside decoder reads from it, for the reading tests.

make_frame_fixtures.py <folder>

For every <name>.dcm it writes <name>.ref: all frames as the outside decoder gives them (samples of
the file's Bits Allocated, little endian, colour samples interleaved), and prints one line
"<name>.dcm<TAB><frames><TAB><decoder>".
- jpeg_fs1_three_frames.dcm: three 12-bit frames compressed losslessly by dcmcjpeg in fragments
  of 1 KB without an offset table (+fs 1 -ot), so every frame spans several fragments; decoded by
  dcmdjpeg.
- j2k_three_frames.dcm: three frames, each a stream of opj_compress cut into three fragments by
  pydicom, the offset table empty; split into frames by pydicom and decoded by opj_decompress.
- jpeg_lossy_p16.dcm: the 12-bit image compressed by gdcmconv --jpeg --lossy, whose frame header
  says 16-bit precision; decoded by gdcmconv --raw (dcmdjpeg refuses that precision).
- be_ow_odd_8bit.dcm, be_ow_odd_8bit_two_frames.dcm: 8-bit samples stored as OW in explicit big
  endian, an odd count of them a frame; decoded by dcmconv +te into little endian.
"""
import os
import subprocess
import sys

import numpy
import pydicom
from pydicom.encaps import encapsulate

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import cr_image, image, save  # noqa: E402
from pydicom.uid import ExplicitVRBigEndian  # noqa: E402

JPEG2000_LOSSLESS = "1.2.840.10008.1.2.4.90"


def decoded_by(tool, source, folder):
    out = os.path.join(folder, "decoded.dcm")
    if tool == "dcmdjpeg":
        subprocess.run(["dcmdjpeg", source, out], check=True)
    elif tool == "dcmconv":
        subprocess.run(["dcmconv", "+te", source, out], check=True)
    else:
        subprocess.run(["gdcmconv", "--raw", source, out], check=True, capture_output=True)
    pixels = pydicom.dcmread(out).PixelData
    os.remove(out)
    return pixels


def decoded_j2k(stream, folder, rows, columns):
    """A JPEG 2000 stream decoded by opj_decompress: little-endian 16-bit samples."""
    source = os.path.join(folder, "frame.j2k")
    out = os.path.join(folder, "frame.pgm")
    with open(source, "wb") as j2k:
        j2k.write(stream)
    subprocess.run(["opj_decompress", "-i", source, "-o", out], check=True, capture_output=True)
    with open(out, "rb") as pgm:
        data = pgm.read()
    os.remove(source)
    os.remove(out)
    # Binary PGM: "P5", width, height, maximum, each after white space, then big-endian samples.
    body = data[len(data) - rows * columns * 2:]
    return numpy.frombuffer(body, dtype=">u2").astype("<u2").tobytes()


def write_reference(folder, name, pixels, frames, decoder):
    with open(os.path.join(folder, name[:-4] + ".ref"), "wb") as out:
        out.write(pixels)
    print(f"{name}\t{frames}\t{decoder}")


def multi_frame(number, rows, columns, frames):
    ds = cr_image(number, rows=rows, columns=columns)
    image(ds, rows, columns, frames=frames)
    return ds


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    # Three frames, several 1 KB fragments each, no offset table.
    native = save(multi_frame(40, 64, 48, 3), folder, "native3.dcm")
    name = "jpeg_fs1_three_frames.dcm"
    path = os.path.join(folder, name)
    subprocess.run(["dcmcjpeg", "+fs", "1", "-ot", native, path], check=True)
    pixels = decoded_by("dcmdjpeg", path, folder)
    assert pixels == pydicom.dcmread(native).PixelData, name  # lossless
    sequence = pydicom.dcmread(path).PixelData
    assert sequence[:8] == b"\xfe\xff\x00\xe0\0\0\0\0", "the offset table should be empty"
    assert len(pydicom.encaps.decode_data_sequence(sequence)) > 3, "one fragment per frame"
    write_reference(folder, name, pixels, 3, "dcmdjpeg")

    # Three JPEG 2000 frames in three fragments each.
    rows, columns = 24, 20
    ds = multi_frame(41, rows, columns, 3)
    samples = numpy.frombuffer(ds.PixelData, dtype="<u2").reshape(3, rows, columns)
    streams = []
    for index in range(3):
        raw = os.path.join(folder, "frame.raw")
        stream = os.path.join(folder, "frame.j2k")
        samples[index].astype(">u2").tofile(raw)
        subprocess.run(["opj_compress", "-i", raw, "-o", stream, "-F",
                        f"{columns},{rows},1,12,u", "-n", "3"], check=True, capture_output=True)
        with open(stream, "rb") as j2k:
            streams.append(j2k.read())
        os.remove(raw)
        os.remove(stream)
    ds.PixelData = encapsulate(streams, fragments_per_frame=3, has_bot=False)
    ds["PixelData"].VR = "OB"
    ds.LossyImageCompression = "00"
    name = "j2k_three_frames.dcm"
    path = save(ds, folder, name, JPEG2000_LOSSLESS)
    # GDCM refuses frames of several fragments without an offset table: pydicom finds the frames
    # and OpenJPEG's own tool decodes each.
    pixels = b"".join(decoded_j2k(frame, folder, rows, columns) for frame in
                      pydicom.encaps.generate_pixel_data_frame(pydicom.dcmread(path).PixelData, 3))
    assert pixels == samples.astype("<u2").tobytes(), "the frames do not decode to the samples"
    write_reference(folder, name, pixels, 3, "pydicom+opj_decompress")

    # Lossy 12-bit data in a stream that says 16-bit precision.
    single = save(cr_image(42, rows=40, columns=36), folder, "native1.dcm")
    name = "jpeg_lossy_p16.dcm"
    path = os.path.join(folder, name)
    subprocess.run(["gdcmconv", "--jpeg", "--lossy", single, path], check=True,
                   capture_output=True)
    stream = pydicom.dcmread(path).PixelData
    sof = stream.find(b"\xff\xc1")
    assert sof > 0 and stream[sof + 4] == 16, "the frame header should say 16-bit precision"
    write_reference(folder, name, decoded_by("gdcmconv", path, folder), 1, "gdcmconv")

    # 8-bit samples in OW words of a big-endian file, an odd number of them a frame: the last
    # sample shares its word with the pad byte, and a second frame begins inside a word.
    values = bytes([17, 250, 3, 99, 128, 7, 64, 201, 33, 5, 77, 144, 222, 11, 190])
    for frames, name in ((1, "be_ow_odd_8bit.dcm"), (2, "be_ow_odd_8bit_two_frames.dcm")):
        ds = cr_image(43 + frames, rows=3, columns=5)
        ds.BitsAllocated = 8
        ds.BitsStored = 8
        ds.HighBit = 7
        if frames > 1:
            ds.NumberOfFrames = frames
        samples = b"".join(bytes((v + 40 * f) % 256 for v in values) for f in range(frames))
        padded = samples + b"\0" * (len(samples) % 2)
        # Each word holds two samples, the first in its low byte; big endian writes the high
        # byte first.
        ds.PixelData = b"".join(padded[i + 1:i + 2] + padded[i:i + 1]
                                for i in range(0, len(padded), 2))
        ds["PixelData"].VR = "OW"
        del ds.WindowCenter
        del ds.WindowWidth
        path = save(ds, folder, name, ExplicitVRBigEndian)
        pixels = decoded_by("dcmconv", path, folder)
        assert pixels[:len(samples)] == samples, "dcmconv reads other samples"
        write_reference(folder, name, pixels[:len(samples)], frames, "dcmconv")

    for leftover in (native, single):
        os.remove(leftover)


if __name__ == "__main__":
    main()
