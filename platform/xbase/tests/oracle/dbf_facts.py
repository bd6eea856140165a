"""Prints what dbfread sees in a table: its version byte, field layout, and live and deleted records."""
import sys

from dbfread import DBF

table = DBF(sys.argv[1], encoding="cp1252", char_decode_errors="strict", load=True)
print("VERSION %d" % table.header.dbversion)
for field in table.fields:
    print("FIELD %s %s %d %d" % (field.name, field.type, field.length, field.decimal_count))
for kind, records in (("REC", table.records), ("DEL", table.deleted)):
    for record in records:
        values = []
        for name, value in record.items():
            values.append("%s=%r" % (name, value))
        print(kind + " " + "|".join(values))
