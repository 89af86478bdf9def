#!/usr/bin/env python3
"""Compares the rows that several searches found, as whole rows.

    bench/compare_rows.py LABEL NAME=FILE NAME=FILE...

Each FILE holds a search's output, one "path:line:text" row per line. Rows are
compared after making them alike: the path normalised (the engine joins the
names of a walk with backslashes, as the program does on Windows; the folders
searched here have ASCII names only), and the bytes 0x00-0x20
at both ends of the text removed (the engine shows a line so, grep and rg show
it whole, CR of a CR LF line included). The rows are sorted, so the order of
files does not count. Prints one line per search against the first; exits 1
when any differs.
"""

import os
import sys

BLANKS = bytes(range(0x21))


def rows(path):
    found = []
    with open(path, "rb") as f:
        for line in f.read().split(b"\n"):
            if not line:
                continue
            name, number, text = line.split(b":", 2)
            name = os.path.normpath(name.replace(b"\\", b"/"))
            found.append((name, int(number), text.strip(BLANKS)))
    return sorted(found)


def main():
    label, searches = sys.argv[1], [arg.split("=", 1) for arg in sys.argv[2:]]
    first_name, first_file = searches[0]
    expected = rows(first_file)
    verdict = 0
    parts = [f"{first_name} {len(expected)}"]
    for name, path in searches[1:]:
        got = rows(path)
        same = got == expected
        parts.append(f"{name} {len(got)} {'same' if same else 'DIFFERENT'}")
        if not same:
            verdict = 1
            missing = sorted(set(expected) - set(got))[:3]
            extra = sorted(set(got) - set(expected))[:3]
            for row in missing:
                print(f"    only {first_name}: {row}", file=sys.stderr)
            for row in extra:
                print(f"    only {name}: {row}", file=sys.stderr)
    print(f"{label:<34} " + ", ".join(parts) + ("" if verdict == 0 else "  DISAGREE"))
    return verdict


if __name__ == "__main__":
    sys.exit(main())
