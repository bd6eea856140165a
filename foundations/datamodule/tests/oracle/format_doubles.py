"""Prints each number given (as a hexadecimal float) in the C printf form %.8E."""
import sys

for text in sys.argv[1:]:
    print("%.8E" % float.fromhex(text))
