"""Checks that a built module links none of the given libraries.

Two looks, each of which would catch what the other misses:
  - the module's link closure (every library CMake links into it, written at configure time by
    velor_write_link_closure) names none of the forbidden libraries;
  - none of the forbidden archives' own definitions (strong text and data symbols, as nm lists
    them) sits in the module, however it got there.

usage: check_module_links.py --nm NM --module FILE --links FILE --forbid NAME... --archives FILE...
Exit status 0 when the module is clean, 1 with a report when it is not.
"""
import argparse
import pathlib
import subprocess
import sys


def defined_symbols(nm, path, strong_only):
    out = subprocess.run([nm, "--defined-only", str(path)], check=True, capture_output=True,
                         text=True, timeout=120).stdout
    symbols = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) != 3:
            continue
        kind, name = fields[1], fields[2]
        if strong_only and kind not in ("T", "D", "B", "R"):
            continue
        symbols.add(name)
    return symbols


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--links", required=True)
    parser.add_argument("--forbid", nargs="+", required=True)
    parser.add_argument("--archives", nargs="+", required=True)
    args = parser.parse_args()

    faults = []
    linked = pathlib.Path(args.links).read_text().split()
    for name in args.forbid:
        if name in linked:
            faults.append(f"links {name}")

    module_symbols = defined_symbols(args.nm, args.module, strong_only=False)
    for archive in args.archives:
        shared = sorted(module_symbols & defined_symbols(args.nm, archive, strong_only=True))
        if shared:
            sample = ", ".join(shared[:5])
            faults.append(f"holds {len(shared)} symbols of {pathlib.Path(archive).name}: {sample}")

    module = pathlib.Path(args.module).name
    if faults:
        print(f"{module}:", *faults, sep="\n  ")
        return 1
    print(f"{module} links {len(linked)} libraries, none of: {' '.join(args.forbid)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
