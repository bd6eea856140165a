"""Python's zipfile as the reference reader and writer for the package tests.

  zip_oracle.py list FILE    one line per directory entry: name, compression method, date and
                             time, CRC, size, extra field, external attributes, whether the CRC
                             of the data read matches (all tab-separated, name and extra in hex),
                             then a last line "testzip None" when every entry checks out
  zip_oracle.py make FILE    writes a zip of a deflated, a stored and a duplicated entry
"""
import sys
import warnings
import zipfile
import zlib


def list_entries(path):
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            data = archive.read(info)
            print("\t".join([
                info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437").hex(),
                str(info.compress_type),
                "%04d-%02d-%02d %02d:%02d:%02d" % info.date_time,
                "%08x" % info.CRC,
                str(info.file_size),
                info.extra.hex(),
                str(info.external_attr),
                str(zlib.crc32(data) == info.CRC),
            ]))
        print("testzip", archive.testzip())


def make(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with zipfile.ZipFile(path, "w") as archive:
            archive.writestr(zipfile.ZipInfo("deflated.txt"), b"abc" * 1000, zipfile.ZIP_DEFLATED)
            archive.writestr(zipfile.ZipInfo("stored.bin"), bytes(range(256)), zipfile.ZIP_STORED)
            archive.writestr(zipfile.ZipInfo("twice"), b"first", zipfile.ZIP_STORED)
            archive.writestr(zipfile.ZipInfo("twice"), b"second", zipfile.ZIP_STORED)


if __name__ == "__main__":
    if sys.argv[1] == "list":
        list_entries(sys.argv[2])
    else:
        make(sys.argv[2])
