#!/usr/bin/python3
"""Prints the element tree that DCMTK's dcmdump reads from each DICOM file given, after a line
"== <path>", one line per element:

    <depth> <gggg,eeee> <VR> <length or u/l>

and "<depth> ITEM" for each sequence item. Delimiters are left out, and so are the fragments of
encapsulated pixel data. The last line is "verdict: ok", "verdict: truncated" (dcmdump found an
element larger than the bytes left) or "verdict: error" (any other read error).
With --folder it prints the folder of pydicom's bundled test files instead.
"""
import re
import subprocess
import sys

LINE = re.compile(r"^( *)\(([0-9a-f]{4}),([0-9a-f]{4})\) (\S\S) .*#\s*(u/l|\d+),")
START = re.compile(r"^ *\([0-9a-f]{4},[0-9a-f]{4}\) ")


def element_lines(text):
    """dcmdump's lines, with values that hold line breaks joined to their element's line."""
    lines = []
    for line in text.splitlines():
        if START.match(line) or not lines:
            lines.append(line)
        elif line and not line.startswith("#"):
            lines[-1] += " " + line
    return lines


def dump(path):
    run = subprocess.run(["dcmdump", "-q", "--ignore-parse-errors", path],
                         capture_output=True, text=True, errors="replace")
    run_plain = subprocess.run(["dcmdump", path], capture_output=True, text=True,
                               errors="replace")
    print(f"== {path}")
    in_pixel_sequence_at = None
    for line in element_lines(run.stdout):
        match = LINE.match(line)
        if not match:
            continue
        indent, group, element, vr, length = match.groups()
        depth = len(indent) // 2
        if in_pixel_sequence_at is not None:
            if depth > in_pixel_sequence_at:
                continue
            in_pixel_sequence_at = None
        tag = f"{group},{element}"
        if tag in ("fffe,e00d", "fffe,e0dd"):
            continue
        if tag == "fffe,e000":
            print(f"{depth} ITEM")
            continue
        print(f"{depth} {tag} {vr} {length}")
        if "(PixelSequence" in line:
            in_pixel_sequence_at = depth
    errors = run_plain.stderr + run_plain.stdout
    if re.search(r"larger \(\d+\) than remaining bytes", errors):
        print("verdict: truncated")
    elif run_plain.returncode != 0 or re.search(r"^E: ", errors, re.M):
        print("verdict: error")
    else:
        print("verdict: ok")


def main():
    if sys.argv[1] == "--folder":
        import os
        import pydicom.data
        print(os.path.dirname(pydicom.data.get_testdata_file("CT_small.dcm")))
        return 0
    for path in sys.argv[1:]:
        dump(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
