#!/usr/bin/env python3
"""Turns the results of scripts/bench-parallel into tables (Markdown).

    bench/scaling_report.py build/bench-parallel

Reads machine.txt, notes.txt, trees.tsv, rows.txt, window.txt, rss/*.txt and
times/<case>/round-*.json (hyperfine exports, one run of each command per
round). Writes curves.json beside them, what bench/plot_scaling.py draws.

Commands are named what-threads: k the engine, rg ripgrep, fl the parallel
floor, fo the ordered floor, b the baseline; threads a count or "def", the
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

COUNTS = [1, 2, 4, 8, 16]
TREE_LABELS = {
    "include": "/usr/include",
    "small": "60,000 small files",
    "big": "300 big files",
    "japanese": "Japanese text (code page 932)",
}


def load_rounds(folder):
    """One {name: seconds} per round, in round order."""
    rounds = []
    paths = glob.glob(os.path.join(folder, "round-*.json"))
    for path in sorted(paths, key=lambda p: int(re.search(r"round-(\d+)", p).group(1))):
        with open(path) as f:
            rounds.append({r["command"]: r["times"][-1] for r in json.load(f)["results"]})
    return rounds


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0]
    q = statistics.quantiles(sorted(values), n=4, method="inclusive")
    return q[0], q[2]


class Case:
    def __init__(self, results, case_id):
        self.rounds = load_rounds(os.path.join(results, "times", case_id))

    def __bool__(self):
        return bool(self.rounds)

    def has(self, name):
        return bool(self.rounds) and name in self.rounds[0]

    def median(self, name):
        return statistics.median(r[name] for r in self.rounds) if self.has(name) else None

    def seconds(self, name):
        value = self.median(name)
        return "" if value is None else f"{value:.3f}"

    def ratios(self, a, b):
        return [r[a] / r[b] for r in self.rounds] if self.has(a) and self.has(b) else []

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


def table(header, rows):
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print()


def scaling(results, trees, curves):
    print("## Warm, all processors")
    print()
    print("Seconds (medians); engine/x is the paired ratio, median (interquartile range).")
    print()
    for tree, folder, literal, size, threads in trees:
        case = Case(results, f"scaling-{tree}")
        if not case:
            continue
        print(f"### {TREE_LABELS.get(tree, tree)}: `{folder}`, {size}, `-i {literal}`, "
              f"{len(case.rounds)} rounds")
        print()
        base = case.has("b-def")
        header = ["threads", "engine", "ripgrep", "engine/ripgrep", "parallel floor",
                  "engine/parallel floor", "ordered floor", "engine/ordered floor"]
        if base:
            header += ["baseline", "engine/baseline"]
        rows = []
        for n in [*COUNTS, "def"]:
            k, rg, fl, fo, b = (f"{what}-{n}" for what in ("k", "rg", "fl", "fo", "b"))
            label = f"default ({threads})" if n == "def" else f"-j {n}"
            row = [label, case.seconds(k), case.seconds(rg), case.ratio(k, rg), case.seconds(fl),
                   case.ratio(k, fl), case.seconds(fo), case.ratio(k, fo)]
            if base:
                row += [case.seconds(b), case.ratio(k, b)]
            rows.append(row)
        table(header, rows)
        steps = [f"-j {b} / -j {a}: {case.ratio(f'k-{b}', f'k-{a}')}"
                 for a, b in zip(COUNTS, COUNTS[1:]) if case.ratio(f"k-{b}", f"k-{a}")]
        if steps:
            print("More threads, the engine's paired ratios: " + "; ".join(steps) + ".")
            print()
        curves[tree] = {
            "label": f"{TREE_LABELS.get(tree, tree)} ({size})",
            "default_threads": threads,
            "lines": {what: [[n, case.median(f"{what}-{n}")] for n in COUNTS
                             if case.has(f"{what}-{n}")] for what in ("k", "rg", "fl", "fo", "b")},
            "defaults": {what: case.median(f"{what}-def") for what in ("k", "rg", "b")
                         if case.has(f"{what}-def")},
        }


def pinned(results, trees):
    for count in (2, 4):
        cases = [(t, Case(results, f"pinned{count}-{t[0]}")) for t in trees]
        cases = [(t, c) for t, c in cases if c]
        if not cases:
            continue
        pin = "0,1" if count == 2 else f"0-{count - 1}"
        print(f"## Pinned to {count} processors (taskset -c {pin}), warm")
        print()
        print(f"The defaults choose by themselves; the floors run {count} threads.")
        print()
        base = cases[0][1].has("b-def")
        header = ["tree", "threads", "engine", "ripgrep", "engine/ripgrep",
                  f"engine/parallel floor -j {count}", f"engine/ordered floor -j {count}"]
        if base:
            header += ["engine/baseline"]
        rows = []
        for (tree, *_), case in cases:
            for n in ("def", count):
                k = f"k-{n}"
                row = [f"{TREE_LABELS.get(tree, tree)}" if n == "def" else "",
                       "default" if n == "def" else f"-j {n}", case.seconds(k),
                       case.seconds(f"rg-{n}"), case.ratio(k, f"rg-{n}"),
                       case.ratio(k, f"fl-{count}"), case.ratio(k, f"fo-{count}")]
                if base:
                    row += [case.ratio(k, f"b-{n}")]
                rows.append(row)
        table(header, rows)


def cold(results, trees):
    cases = [(t, Case(results, f"cold-{t[0]}")) for t in trees]
    cases = [(t, c) for t, c in cases if c]
    if not cases:
        return
    print("## Cold, all processors")
    print()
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
    print("## A file system slowed to 1 ms a call")
    print()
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
    print("## The Windows build under Wine")
    print()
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
    print("## Peak memory (max RSS)")
    print()
    rows = []
    for path in paths:
        found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", read_text(path))
        if found:
            rows.append([os.path.basename(path)[:-4], f"{int(found.group(1)) / 1024:.1f} MiB"])
    table(["run", "max RSS"], rows)


def main():
    results = sys.argv[1] if len(sys.argv) > 1 else "build/bench-parallel"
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
    cold(results, trees)
    delayed(results)
    wine(results)
    memory(results)
    with open(os.path.join(results, "curves.json"), "w") as f:
        json.dump(curves, f, indent=1)


if __name__ == "__main__":
    main()
