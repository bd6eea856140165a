#!/usr/bin/python3
"""Prints the values pydicom reads from DICOM files, one "file<TAB>name<TAB>value" line each.

dump_values.py "<name>[;<name>...]" <file>...

A name is a keyword or a tag as gggg,eeee (private elements). Multiple values are joined with a
backslash, person names keep their "=" groups; texts are decoded with the file's Specific
Character Set and printed as UTF-8. Absent attributes print no line; private elements whose VR
pydicom does not know (implicit VR files) print "?".
"""
import sys

import pydicom
from pydicom.multival import MultiValue


def text(value):
    if isinstance(value, (MultiValue, list, tuple)):
        return "\\".join(text(v) for v in value)
    if isinstance(value, bytes):
        return value.hex()
    if type(value) is float:
        return repr(value)
    return str(value)


def key_of(name):
    if "," in name:
        group, element = (int(part, 16) for part in name.split(","))
        return (group << 16) | element
    return name


def main():
    names = sys.argv[1].split(";")
    out = sys.stdout.buffer
    for path in sys.argv[2:]:
        ds = pydicom.dcmread(path, force=True)
        ds.decode()
        for name in names:
            key = key_of(name)
            if key not in ds:
                continue
            element = ds[key]
            value = "?" if element.VR == "UN" else text("" if element.value is None else element.value)
            out.write(f"{path}\t{name}\t{value}\n".encode("utf-8"))


if __name__ == "__main__":
    main()
