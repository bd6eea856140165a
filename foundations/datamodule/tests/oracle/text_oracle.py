"""pydicom as the reference for text under Specific Character Sets, DA/TM/DT values and UIDs.

Modes:
  files            one line per text element of pydicom's charset files:
                   file, charset hex, VR, raw hex, then the decoded value (PN: its three groups)
                   as UTF-8 hex
  encode <path>    each line of the file is "charsets hex<TAB>UTF-8 text hex"; prints the bytes
                   pydicom's encode_string writes, as hex ("-" when it refuses)
  datetime <path>  each line is "kind<TAB>text"; prints "ok" fields of pydicom's value or "bad"
  uids <path>      each line is a UID; prints the lines pydicom does not accept
  uidfile <uids> <out>  writes a DICOM file holding the UIDs in one multi-valued UI element
"""
import sys
import warnings

import pydicom
from pydicom import charset, config, valuerep
from pydicom.data import get_charset_files

warnings.simplefilter("ignore")
TEXT_VRS = {"PN", "LO", "SH", "ST", "LT", "UT", "UC"}


def hexed(data):
    return data.hex() if data else "-"


def walk(ds, name, inherited):
    raw_charset = inherited
    if 0x00080005 in ds:
        raw_charset = ds.get_item(0x00080005).value or b""
        if not isinstance(raw_charset, bytes):
            terms = raw_charset if isinstance(raw_charset, (list, tuple)) or hasattr(
                raw_charset, "append") else [raw_charset]
            raw_charset = "\\".join(terms).encode()
    for tag in list(ds.keys()):
        raw = ds.get_item(tag)
        raw_value = raw.value
        elem = ds[tag]
        if elem.VR == "SQ":
            for item in elem.value:
                walk(item, name, raw_charset)
            continue
        if elem.VR not in TEXT_VRS:
            continue
        if not isinstance(raw_value, bytes):
            continue
        if raw_value is None or raw_value == b"":
            continue
        value = elem.value
        if elem.VR == "PN":
            values = value if elem.VM > 1 else [value]
            raws = raw_value.split(b"\\")
            for raw_one, pn in zip(raws, values):
                groups = (list(pn.components) + ["", "", ""])[:3]
                print("\t".join([name, hexed(raw_charset), "PN", hexed(raw_one)] +
                                [hexed(g.encode()) for g in groups]))
            continue
        text = "\\".join(value) if elem.VM > 1 else str(value)
        print("\t".join([name, hexed(raw_charset), elem.VR, hexed(raw_value),
                         hexed(text.encode())]))


def files():
    for path in sorted(get_charset_files("*.dcm")):
        ds = pydicom.dcmread(path)
        walk(ds, path.rsplit("/", 1)[-1], b"")


def unhex(field):
    return b"" if field == "-" else bytes.fromhex(field)


def encode(path):
    config.settings.writing_validation_mode = config.RAISE
    for line in open(path):
        sets, text = line.rstrip("\n").split("\t")
        terms = [t.strip() for t in unhex(sets).decode().split("\\")]
        encodings = charset.convert_encodings(terms)
        try:
            print(hexed(charset.encode_string(unhex(text).decode(), encodings)))
        except (UnicodeError, ValueError):
            print("-")


def datetimes(path):
    config.settings.reading_validation_mode = config.RAISE
    kinds = {"0": valuerep.DA, "1": valuerep.TM, "2": valuerep.DT}
    for line in open(path):
        kind, text = line.rstrip("\n").split("\t")
        try:
            value = kinds[kind](text)
        except (ValueError, OverflowError):
            print("bad")
            continue
        fields = []
        if kind in "02":
            fields += [value.year, value.month, value.day]
        if kind in "12":
            fields += [value.hour, value.minute, value.second, value.microsecond]
        if kind == "2":
            offset = value.utcoffset()
            minutes = 0 if offset is None else int(offset.total_seconds() // 60)
            sign = -1 if minutes < 0 else 1
            fields.append(sign * ((abs(minutes) // 60) * 100 + abs(minutes) % 60))
        print("ok " + " ".join(str(f) for f in fields))


def uids(path):
    for line in open(path):
        uid = line.rstrip("\n")
        if not pydicom.uid.UID(uid).is_valid:
            print(uid)


def uidfile(path, out):
    from pydicom.dataset import Dataset, FileMetaDataset
    values = [line.rstrip("\n") for line in open(path)]
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = values[0]
    meta.TransferSyntaxUID = pydicom.uid.ImplicitVRLittleEndian
    meta.ImplementationClassUID = values[-1]
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = values[0]
    ds.StudyInstanceUID = values[1 % len(values)]
    ds.SeriesInstanceUID = values[2 % len(values)]
    ds.RelatedGeneralSOPClassUID = values
    ds.is_little_endian = True
    ds.is_implicit_VR = True
    ds.save_as(out, write_like_original=False)


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "files":
        files()
    elif mode == "encode":
        encode(sys.argv[2])
    elif mode == "datetime":
        datetimes(sys.argv[2])
    elif mode == "uids":
        uids(sys.argv[2])
    elif mode == "uidfile":
        uidfile(sys.argv[2], sys.argv[3])
