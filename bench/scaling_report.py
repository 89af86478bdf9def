#!/usr/bin/env python3
"""Turns the results of scripts/bench-parallel into tables (Markdown).

    bench/scaling_report.py build/bench-parallel

Reads machine.txt, notes.txt, trees.tsv, rows.txt, window.txt, rss/*.txt and
times/<case>/round-*.json (hyperfine exports, one run of each command per
round). Writes curves.json beside them, what bench/plot_scaling.py draws.

Commands are named what-threads: k the engine, rg ripgrep, fl the parallel
floor, fp the private floor, fo the ordered floor, b the baseline; threads a count or "def", the
program's own default. Times are medians over the rounds; a ratio a/b is taken
within each round (the commands of a round ran close in time) and shown as the
median of the rounds' ratios with their interquartile range; below 1 the first
is faster.
"""

import glob
import json
import os
import re
import statistics
import sys

from report import load_rounds, quartiles  # scripts/bench's report, beside this one

COUNTS = [1, 2, 4, 8, 16]
TREE_LABELS = {
    "include": "/usr/include",
    "small": "60,000 small files",
    "big": "300 big files",
    "japanese": "Japanese text (code page 932)",
}


class Case:
    def __init__(self, results, case_id):
        self.rounds = load_rounds(os.path.join(results, "times", case_id))

    def __bool__(self):
        return bool(self.rounds)

    def has(self, name):
        return any(name in r for r in self.rounds)

    def median(self, name):
        values = [r[name] for r in self.rounds if name in r]
        return statistics.median(values) if values else None

    def seconds(self, name):
        value = self.median(name)
        return "" if value is None else f"{value:.3f}"

    def ratios(self, a, b):
        return [r[a] / r[b] for r in self.rounds if a in r and b in r]

    def ratio(self, a, b):
        ratios = self.ratios(a, b)
        if not ratios:
            return ""
        low, high = quartiles(ratios)
        return f"{statistics.median(ratios):.2f} ({low:.2f}-{high:.2f})"


def read_text(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return ""


def trees_of(results):
    """[(tree, folder, literal, files and bytes text, default threads)]"""
    trees = []
    for row in read_text(os.path.join(results, "trees.tsv")).splitlines():
        tree, folder, literal, floor = row.split("\t")
        found = re.match(r"(\d+) files, (\d+) bytes, (\d+) threads", floor)
        files, size, threads = (int(x) for x in found.groups())
        trees.append((tree, folder, literal, f"{files:,} files, {size / 1e6:.0f} MB", threads))
    return trees


def heading(title):
    print(f"### {title}")
    print()


def cases_of(results, trees, kind):
    """[(tree row, Case)] of the trees the case `kind` ran on."""
    cases = [(t, Case(results, f"{kind}-{t[0]}")) for t in trees]
    return [(t, c) for t, c in cases if c]


# The machine the figures were taken on (machine.txt's "machine:" line), named
# above every table: a figure holds on its machine.
MACHINE = ""


def table(header, rows):
    if MACHINE:
        print(MACHINE)
        print()
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print()


def scaling(results, trees, curves):
    cases = cases_of(results, trees, "scaling")
    if not cases:
        return
    heading("Warm, all processors")
    print(f"{len(cases[0][1].rounds)} rounds. The trees:")
    print()
    for (tree, folder, literal, size, _), _ in cases:
        print(f"- {TREE_LABELS.get(tree, tree)}: `{folder}`, {size}, searched for `-i {literal}`")
    print()
    base = cases[0][1].has("b-def")
    header = ["tree", "threads", "engine", "ripgrep", "engine/ripgrep"]
    if base:
        header += ["baseline", "engine/baseline"]
    rows = []
    for (tree, _, _, _, threads), case in cases:
        for n in [*COUNTS, "def"]:
            k, rg, b = f"k-{n}", f"rg-{n}", f"b-{n}"
            row = [TREE_LABELS.get(tree, tree) if n == 1 else "",
                   f"default ({threads})" if n == "def" else f"-j {n}",
                   case.seconds(k) or "not taken", case.seconds(rg), case.ratio(k, rg)]
            if base:
                row += [case.seconds(b), case.ratio(k, b)]
            rows.append(row)
    table(header, rows)
    print("More threads, the engine's time over its time at half as many (paired):")
    print()
    steps = list(zip(COUNTS, COUNTS[1:]))
    table(["tree", *(f"-j {b} / -j {a}" for a, b in steps)],
          [[TREE_LABELS.get(tree, tree), *(case.ratio(f"k-{b}", f"k-{a}") for a, b in steps)]
           for (tree, *_), case in cases])
    for (tree, _, _, size, threads), case in cases:
        curves[tree] = {
            "label": f"{TREE_LABELS.get(tree, tree)} ({size})",
            "default_threads": threads,
            "lines": {what: [[n, case.median(f"{what}-{n}")] for n in COUNTS
                             if case.has(f"{what}-{n}")] for what in ("k", "rg", "fl", "fp", "fo", "b")},
            "defaults": {what: case.median(f"{what}-def") for what in ("k", "rg", "b")
                         if case.has(f"{what}-def")},
        }


def floors(results, trees):
    cases = cases_of(results, trees, "scaling")
    if not cases:
        return
    heading("Against the floors, warm, all processors")
    print("The parallel floor: N threads that list folders and read their files, no order;")
    print("the private floor: the same, each thread on a table of open files of its own, as")
    print("the search's threads; the ordered floor: one thread lists in the walk's order, N")
    print("read. Nothing matched.")
    print()
    rows = []
    for (tree, *_), case in cases:
        for n in COUNTS:
            k, fl, fp, fo = f"k-{n}", f"fl-{n}", f"fp-{n}", f"fo-{n}"
            rows.append([TREE_LABELS.get(tree, tree) if n == 1 else "", f"-j {n}",
                         case.seconds(k) or "not taken", case.seconds(fl), case.ratio(k, fl),
                         case.seconds(fp), case.ratio(k, fp), case.seconds(fo),
                         case.ratio(k, fo)])
    table(["tree", "threads", "engine", "parallel floor", "engine/parallel floor",
           "private floor", "engine/private floor", "ordered floor", "engine/ordered floor"],
          rows)


def pinned(results, trees):
    found = [(count, t, Case(results, f"pinned{count}-{t[0]}")) for count in (2, 4) for t in trees]
    found = [(count, t, c) for count, t, c in found if c]
    if not found:
        return
    heading("Pinned to 2 and 4 processors, warm")
    print(f"taskset -c 0,1 and -c 0-3, {len(found[0][2].rounds)} rounds; the defaults choose by "
          "themselves; the floors run as many threads as processors.")
    print()
    base = found[0][2].has("b-def")
    header = ["processors", "tree", "threads", "engine", "ripgrep", "engine/ripgrep",
              "engine/parallel floor", "engine/private floor", "engine/ordered floor"]
    if base:
        header += ["engine/baseline"]
    rows, shown = [], set()
    for count, (tree, *_), case in found:
        for n in ("def", count):
            k = f"k-{n}"
            row = ["" if count in shown else str(count),
                   TREE_LABELS.get(tree, tree) if n == "def" else "",
                   "default" if n == "def" else f"-j {n}", case.seconds(k),
                   case.seconds(f"rg-{n}"), case.ratio(k, f"rg-{n}"),
                   case.ratio(k, f"fl-{count}"), case.ratio(k, f"fp-{count}"),
                   case.ratio(k, f"fo-{count}")]
            if base:
                row += [case.ratio(k, f"b-{n}")]
            rows.append(row)
            shown.add(count)
    table(header, rows)


def cold(results, trees):
    cases = cases_of(results, trees, "cold")
    if not cases:
        return
    heading("Cold, all processors")
    print("The page cache dropped before every run; the defaults, "
          f"{len(cases[0][1].rounds)} rounds.")
    print()
    base = cases[0][1].has("b-def")
    header = ["tree", "engine", "ripgrep", "engine/ripgrep", "parallel floor",
              "engine/parallel floor", "ordered floor", "engine/ordered floor"]
    if base:
        header += ["baseline", "engine/baseline"]
    rows = []
    for (tree, *_), case in cases:
        row = [TREE_LABELS.get(tree, tree), case.seconds("k-def"), case.seconds("rg-def"),
               case.ratio("k-def", "rg-def"), case.seconds("fl-def"), case.ratio("k-def", "fl-def"),
               case.seconds("fo-def"), case.ratio("k-def", "fo-def")]
        if base:
            row += [case.seconds("b-def"), case.ratio("k-def", "b-def")]
        rows.append(row)
    table(header, rows)


def delayed(results):
    case = Case(results, "delayed")
    if not case:
        return
    heading("A file system slowed to 1 ms a call")
    print(f"Every listing, open and read waits 1 ms (`--delay-us 1000`), {len(case.rounds)} "
          "rounds.")
    print()
    table(["engine", "seconds", "speed-up over -j 1"],
          [[label, case.seconds(name), case.ratio("k-1", name)]
           for name, label in (("k-1", "-j 1"), ("k-def", "default"), ("k-8", "-j 8"))])


def wine(results):
    case = Case(results, "windows-small")
    figures = read_text(os.path.join(results, "window.txt"))
    if not case and not figures:
        return
    heading("The Windows build under Wine")
    if case:
        print(f"The command line, case-blind, {len(case.rounds)} rounds; x/default is the "
              "paired ratio.")
        print()
        table(["command", "seconds", "x/default"],
              [[name, case.seconds(name), case.ratio(name, "default")]
               for name in case.rounds[0]])
    if figures:
        print("The window's run over a flat folder of 20,000 files:")
        print()
        print("```")
        print(figures)
        print("```")
        print()


def memory(results):
    paths = sorted(glob.glob(os.path.join(results, "rss", "*.txt")))
    if not paths:
        return
    heading("Peak memory (max RSS)")
    rows = []
    for path in paths:
        found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", read_text(path))
        if found:
            rows.append([os.path.basename(path)[:-4], f"{int(found.group(1)) / 1024:.1f} MiB"])
    table(["run", "max RSS"], rows)


def main():
    results = sys.argv[1] if len(sys.argv) > 1 else "build/bench-parallel"
    global MACHINE
    MACHINE = next((line for line in read_text(os.path.join(results, "machine.txt")).splitlines()
                    if line.startswith("machine:")), "")
    print("```")
    print(read_text(os.path.join(results, "machine.txt")))
    notes = read_text(os.path.join(results, "notes.txt"))
    if notes:
        print(notes)
    print("```")
    print()
    rows = read_text(os.path.join(results, "rows.txt"))
    if rows:
        print("The rows, checked before timing:")
        print()
        print("```")
        print(rows)
        print("```")
        print()
    trees = trees_of(results)
    curves = {}
    scaling(results, trees, curves)
    pinned(results, trees)
    floors(results, trees)
    cold(results, trees)
    delayed(results)
    wine(results)
    memory(results)
    with open(os.path.join(results, "curves.json"), "w") as f:
        json.dump(curves, f, indent=1)


if __name__ == "__main__":
    main()
