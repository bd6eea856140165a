#!/usr/bin/python3
"""Writes TIFF files whose ImageDescription field (tag 270) holds the imaging software's metadata
records, byte by byte with struct: libtiff cannot write such fields, since it cuts an ASCII value
at its first zero byte.

Usage: make_tiff_fixtures.py <folder>       every fixture of FIXTURES into the folder
       make_tiff_fixtures.py --corpus <folder>  the bare records, as seeds of the fuzz target
"""
import os
import struct
import sys


def tiff(width, height, bits, description, order="<"):
    """A grey TIFF of one strip with the description as raw bytes, little-endian ("II") or, with
    order ">", big-endian ("MM"; 8-bit samples only)."""
    sample_bytes = bits // 8
    pixels = bytes((x * 7 + y * 3) & 0xFF for y in range(height) for x in range(width * sample_bytes))
    entries = []
    header = (b"II" if order == "<" else b"MM") + struct.pack(order + "HI", 42, 8)
    count = 10
    ifd_size = 2 + count * 12 + 4
    data_offset = 8 + ifd_size
    description_offset = data_offset
    pixel_offset = description_offset + len(description) + (len(description) & 1)

    def entry(tag, kind, n, value):
        if kind == 3 and n == 1:
            return struct.pack(order + "HHIHH", tag, kind, n, value, 0)
        return struct.pack(order + "HHII", tag, kind, n, value)

    entries.append(entry(256, 3, 1, width))
    entries.append(entry(257, 3, 1, height))
    entries.append(entry(258, 3, 1, bits))
    entries.append(entry(259, 3, 1, 1))
    entries.append(entry(262, 3, 1, 1))
    if len(description) <= 4:
        entries.append(struct.pack(order + "HHI", 270, 2, len(description)) + description.ljust(4, b"\0"))
    else:
        entries.append(entry(270, 2, len(description), description_offset))
    entries.append(entry(273, 4, 1, pixel_offset))
    entries.append(entry(277, 3, 1, 1))
    entries.append(entry(278, 3, 1, height))
    entries.append(entry(279, 4, 1, len(pixels)))
    ifd = struct.pack(order + "H", count) + b"".join(entries) + struct.pack(order + "I", 0)
    body = description + (b"\0" if len(description) & 1 else b"")
    return header + ifd + body + pixels


def text(value, size):
    return value.encode("latin-1").ljust(size, b"\0")[:size]


def sensor(version, date, comment, teeth=b"", spacings=(0.0, 0.0), flags=(0, 0), fill=0, size=None,
           upgrade_flag=0):
    """A sensor record of a stored version: the date is given as stored ("DD/MM/YY" before
    version 6, "YYYYMMDD" from version 6 on)."""
    if version == 0:
        record = bytearray(46 if size is None else size)
        record[0:8] = text(date, 8)
        record[8:40] = text(comment, 32)
        record[40:42] = teeth[:2].ljust(2, b"\0")
        return bytes(record)
    record = bytearray(struct.pack("<H", 0x5400 + version))
    record += text(date, 8)
    if version == 1:
        record += text(comment, 32)
        record += teeth[:2].ljust(2, b"\0")
        record += struct.pack("<I", fill)
        return bytes(record)
    record += text(comment, 256)
    record += teeth.ljust(8, b"\0")[:8]
    record += bytes([0, upgrade_flag]) + bytes(54)
    if version == 2:
        return bytes(record[:274]) + struct.pack("<I", fill)
    record += struct.pack("<I", fill)  # 330 to 333
    if version <= 5:
        return bytes(record)
    record += bytes(1)  # 334
    if version == 6:
        return bytes(record)
    if version == 7:
        return bytes(record) + struct.pack("<ff", *spacings)
    record = record[:334]
    record += struct.pack("<HH", *flags) + bytes(2)
    record += struct.pack("<ff", *spacings)
    if version == 8:
        return bytes(record)
    if version == 9:
        return bytes(record) + struct.pack("<HI", 0, 0x01020304)
    record[0:2] = struct.pack("<H", 0x5400 + version)
    return bytes(record) if size is None else bytes(record[:size])


def camera(layout, date, comment, tooth=b"", teeth=b""):
    """A camera record: layout 0x5403 (date "YYYYMMDD"), 0x5402 (date "DD/MM/YY") or "oldest"."""
    if layout == "oldest":
        record = bytearray(56)
        record[0:2] = struct.pack("<H", 0x5403)  # looks current; 16-bit images read it as oldest
        record[14:22] = text(date, 8)
        record[22:24] = tooth[:2].ljust(2, b"\0")
        record[24:56] = text(comment, 32)
        return bytes(record)
    record = bytearray(289 if layout == 0x5403 else 288)
    record[0:2] = struct.pack("<H", layout)
    record[16:24] = text(date, 8)
    record[24:32] = teeth.ljust(8, b"\0")[:8]
    record[32:288] = text(comment, 256)
    return bytes(record)


# name, width, height, bits per sample, record
FIXTURES = [
    ("R0001_v8.tif", 4, 3, 16,
     sensor(8, "20050203", "  Upper right \r\n", b"11 82148", (0.039, 0.039))),
    ("B0002_v8_flag.tif", 4, 3, 16, sensor(8, "20120615", "hs", b"36", (0.039, 0.039), (0, 1))),
    ("X0003_v8_edge04.tif", 4, 3, 8, sensor(8, "20120615", "edge", b"", (0.04, 0.05))),
    ("N0004_v8_edge03.tif", 4, 3, 8, sensor(8, "20120615", "edge", b"", (0.03, 0.03), (1, 1))),
    ("Y0005_v8_edge019.tif", 4, 3, 8, sensor(8, "20120615", "edge", b"", (0.019, 0.019))),
    ("F0006_v9.tif", 4, 3, 16, sensor(9, "20211231", "nine", b"4748", (0.025, 0.025))),
    ("R0007_v7.tif", 4, 3, 8, sensor(7, "20000229", "seven", b"", (0.05, 0.06))),
    ("R0008_v6.tif", 190, 240, 8, sensor(6, "19991231", "six")),
    ("T0009_v5_79.tif", 4, 3, 8, sensor(5, "03/02/79", "five")),
    ("R0010_v5_05.tif", 380, 480, 8, sensor(5, "03.02.05", "five")),
    ("H0011_v3.tif", 240, 190, 8, sensor(3, "28-02-88", "three")),
    ("R0012_v2.tif", 4, 3, 8, sensor(2, "01/01/01", "two", b"11")),
    ("R0013_v1.tif", 4, 3, 8, sensor(1, "03/02/79", "one", b"36")),
    ("P0014_v1.tif", 4, 3, 8, sensor(1, "03/02/79", "one", b"36")),
    ("R0015_v0.tif", 4, 3, 8, sensor(0, "03/02/79", "zero", b"11", size=45)),
    ("S0016_cam5403.tif", 4, 3, 8, camera(0x5403, "20050203", " camera ", teeth=b"1121")),
    ("C0017_cam5402.tif", 4, 3, 8, camera(0x5402, "03/02/05", "dated")),
    ("s0018_cam_oldest16.tif", 4, 3, 16, camera("oldest", "03/02/79", "old", tooth=b"11")),
    ("S0019_cam_short.tif", 4, 3, 8, camera(0x5403, "20050203", "short")[:55]),
    ("10020_digit.tif", 4, 3, 8, sensor(8, "20050203", "digit", b"11", (0.039, 0.039))),
    ("R0021_v10.tif", 4, 3, 8, sensor(10, "20050203", "lying", b"11", (0.039, 0.039))),
    ("R0022_v8_short.tif", 4, 3, 8, sensor(8, "20050203", "short")[:47]),
    ("P0023_v5_flag.tif", 4, 3, 8, sensor(5, "03/02/79", "upgraded", b"", upgrade_flag=1)),
    ("R0024_v8_baddate.tif", 4, 3, 8, sensor(8, "20050230", "no such day", b"", (0.039, 0.039))),
    # Big-endian files carry the same record bytes (the record itself stays little-endian).
    ("R0025_v8_mm.tif", 4, 3, 8,
     sensor(8, "20050203", "  Upper right \r\n", b"11 82148", (0.039, 0.039))),
    ("S0026_cam5403_mm.tif", 4, 3, 8, camera(0x5403, "20050203", "big camera", teeth=b"11")),
    # Two bytes fit inside the directory entry: they are the field, too short for a record.
    ("R0027_inline.tif", 4, 3, 8, b"R\0"),
]


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--corpus":
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, _, _, bits, record in FIXTURES:
            letter = name[0].encode() + (b"\x10" if bits == 16 else b"\x08")
            with open(os.path.join(sys.argv[2], os.path.splitext(name)[0]), "wb") as f:
                f.write(letter + record)
        return
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, width, height, bits, record in FIXTURES:
        order = ">" if name.endswith("_mm.tif") else "<"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(tiff(width, height, bits, record, order))


if __name__ == "__main__":
    main()
