#!/usr/bin/python3
"""Prints the values pydicom reads from a DICOM file, one "name<TAB>value" line per attribute.

dump_values.py <file> <name>...

A name is a keyword or a tag as gggg,eeee (private elements). Multiple values are joined with a
backslash, person names keep their "=" groups; texts are decoded with the file's Specific
Character Set and printed as UTF-8. Absent attributes print no line.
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


def main():
    ds = pydicom.dcmread(sys.argv[1])
    ds.decode()
    out = sys.stdout.buffer
    for name in sys.argv[2:]:
        if "," in name:
            group, element = (int(part, 16) for part in name.split(","))
            key = (group << 16) | element
        else:
            key = name
        if key not in ds:
            continue
        element = ds[key]
        value = element.value
        if value is None:
            value = ""
        out.write(f"{name}\t{text(value)}\n".encode("utf-8"))


if __name__ == "__main__":
    main()
