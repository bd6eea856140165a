"""What pydicom knows about value representations and transfer syntaxes, one line per item.

  vr <letters> <long|short> <padding byte in hex> <bytes per number, 0 when not a number>
     <maximum value length, 0 when pydicom checks none>
  ts <uid> <implicit|explicit> <little|big> <native|encapsulated> <deflated|plain>
"""
import struct
import sys

from pydicom import uid, valuerep
from pydicom._uid_dict import UID_dictionary
from pydicom.filewriter import writers

for vr in sorted(v.value for v in valuerep.STANDARD_VR):
    if vr in valuerep.AMBIGUOUS_VR:
        continue
    form = "long" if vr in valuerep.EXPLICIT_VR_LENGTH_32 else "short"
    text = vr in valuerep.STR_VR
    padding = 0x20 if text and vr != "UI" else 0x00
    size = 0
    writer = writers.get(valuerep.VR(vr))
    if isinstance(writer, tuple) and writer[1]:
        size = struct.calcsize("<" + writer[1])
    longest = valuerep.MAX_VALUE_LEN.get(vr, 0)
    print(f"vr {vr} {form} {padding:02x} {size} {longest}")

for value, row in sorted(UID_dictionary.items()):
    if row[1] != "Transfer Syntax":
        continue
    syntax = uid.UID(value)
    print("ts", value, "implicit" if syntax.is_implicit_VR else "explicit",
          "little" if syntax.is_little_endian else "big",
          "encapsulated" if syntax.is_compressed else "native",
          "deflated" if syntax.is_deflated else "plain")
sys.exit(0)
