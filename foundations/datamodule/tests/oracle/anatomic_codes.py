"""Looks up SRT anatomic codes in pydicom's SRT->SNOMED CT mapping.

Reads lines "code<TAB>meaning" from the file given as argument and prints, per line,
"code<TAB>sct<TAB>match<TAB>meanings": sct is the SNOMED CT code ("-" when pydicom does not map
the code), match is "1" when the meaning equals one of pydicom's meanings for that concept (case
and the "Structure of ... (body structure)" wording aside), meanings are pydicom's, joined by "|".
"""
import re
import sys

from pydicom.sr._concepts_dict import concepts
from pydicom.sr._snomed_dict import mapping


def normalise(text):
    text = text.strip().lower()
    text = re.sub(r"\s*\(body structure\)$", "", text)
    text = re.sub(r"^structure of\s+", "", text)
    text = re.sub(r"\s+structure$", "", text)
    return text


meanings = {}
for keyword, entries in concepts["SCT"].items():
    for code, (meaning, _cids) in entries.items():
        meanings.setdefault(code, set()).add(meaning)

with open(sys.argv[1], encoding="utf-8") as rows:
    for line in rows:
        code, meaning = line.rstrip("\n").split("\t")
        sct = mapping["SRT"].get(code)
        if sct is None:
            print(f"{code}\t-\t0\t")
            continue
        known = sorted(meanings.get(sct, set()))
        match = any(normalise(m) == normalise(meaning) for m in known)
        print(f"{code}\t{sct}\t{int(match)}\t{'|'.join(known)}")
