"""Prints, for each UID given, the kind pydicom's UID dictionary records for it (empty if none)."""
import sys

from pydicom.uid import UID_dictionary

for uid in sys.argv[1:]:
    entry = UID_dictionary.get(uid)
    print(uid + "\t" + (entry[1] if entry else ""))
