"""Reference values for the character-set tests, computed by pydicom and Python's codecs.

  charset_oracle.py names   one line per DICOM example with a patient name:
                            file, Specific Character Set values joined by '\\', the raw value
                            in hex and pydicom's decoded name as UTF-8 hex (tab-separated)
  charset_oracle.py jis SET one line per cell of JIS X 0208 (SET x0208) or JIS X 0212 (x0212)
                            that Python's EUC-JP codec knows: the two-byte code and the code
                            point, both in hex
  charset_oracle.py utf8 FILE for each line of FILE (bytes in hex), what Python's strict UTF-8
                            decoder keeps when each maximal ill-formed subsequence is left out
                            (UTF-8 in hex) and how many it left out (tab-separated)
"""
import os
import sys


def names():
    import pydicom
    import pydicom.data

    folder = os.path.join(os.path.dirname(pydicom.data.__file__), "charset_files")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".dcm"):
            continue
        ds = pydicom.dcmread(os.path.join(folder, name))
        if "PatientName" not in ds:
            continue
        raw = ds["PatientName"].value
        raw = raw.original_string if hasattr(raw, "original_string") else raw
        terms = ds.get("SpecificCharacterSet", "")
        if isinstance(terms, str):
            terms = [terms]
        ds.decode()
        decoded = str(ds.PatientName)
        print("\t".join([name, "\\".join(terms), raw.hex(), decoded.encode("utf-8").hex()]))


def jis(which):
    prefix = b"\x8f" if which == "x0212" else b""
    for row in range(0x21, 0x7F):
        for cell in range(0x21, 0x7F):
            try:
                text = (prefix + bytes([row | 0x80, cell | 0x80])).decode("euc_jp")
            except UnicodeDecodeError:
                continue
            if len(text) == 1:
                print("%02x%02x\t%x" % (row, cell, ord(text)))


def utf8(path):
    import codecs

    left_out = []

    def leave_out(error):
        # Called once for each maximal subpart of an ill-formed subsequence.
        left_out.append(error.end - error.start)
        return ("", error.end)

    codecs.register_error("velor_leave_out", leave_out)
    with open(path) as lines:
        for line in lines:
            del left_out[:]
            kept = bytes.fromhex(line.strip()).decode("utf-8", "velor_leave_out")
            print("%s\t%d" % (kept.encode("utf-8").hex(), len(left_out)))


if __name__ == "__main__":
    if sys.argv[1] == "names":
        names()
    elif sys.argv[1] == "utf8":
        utf8(sys.argv[2])
    else:
        jis(sys.argv[2])
