#!/usr/bin/env python3
"""Turns the results of scripts/bench into tables (Markdown).

    bench/report.py build/bench-results

Reads cases.tsv, times/<case>/round-*.json (hyperfine exports, one run of each
command per round), rss/*.txt (/usr/bin/time -v) and check.txt.

Ratios are paired: in each round every command of a case ran once, close in
time, and the ratio of two commands is taken within the round; the table shows
the median of those ratios and their interquartile range (IQR). A target counts
as met only when the whole IQR lies on its right side; when the median does but
the IQR crosses the target, the verdict is "within noise".
"""

import datetime
import glob
import json
import os
import re
import statistics
import subprocess
import sys

from machine import line as machine_line

LABELS = {
    "korvane": "korvane-search",
    "korvane-932": "korvane-search, code page 932",
    "korvane-j1": "korvane-search -j 1",
    "korvane-932-j1": "korvane-search -j 1, code page 932",
    "grep": "grep",
    "rg-j1": "rg -j1",
    "rg-j1-nu": "rg -j1 --no-unicode",
    "rg": "rg",
    "rg-nu": "rg --no-unicode",
    "rg-sjis": "rg -E shift_jis",
    "floor": "floor",
    "floor-j1": "floor -j 1",
}
# The Japanese tree: the engine's time over ripgrep's on the same bytes at
# most this, on one thread and on all; case-blind (code page 932) over
# case-sensitive at most JAPANESE_CASE_BLIND.
JAPANESE_AGAINST_RG = 0.9
JAPANESE_CASE_BLIND = 1.1
# Speed-up of the engine wanted over a peer on the rare literal.
TARGETS = {"rg-j1": 1.0, "rg-j1-nu": 1.0, "grep": 3.0}


def max_rss_kib(path):
    try:
        with open(path) as f:
            found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
    except OSError:
        return None
    return int(found.group(1)) if found else None


def load_rounds(folder):
    """One {name: seconds} per round, in round order."""
    rounds = []
    paths = glob.glob(os.path.join(folder, "round-*.json"))
    for path in sorted(paths, key=lambda p: int(re.search(r"round-(\d+)", p).group(1))):
        with open(path) as f:
            rounds.append({r["command"]: r["times"][-1] for r in json.load(f)["results"]})
    return rounds


def quartiles(values):
    values = sorted(values)
    if len(values) < 2:
        return values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def paired(rounds_a, name_a, rounds_b, name_b):
    """Ratios time(a) / time(b), round by round."""
    return [a[name_a] / b[name_b] for a, b in zip(rounds_a, rounds_b)
            if name_a in a and name_b in b]


def verdict(ratios, wanted, higher_is_better=True):
    median = statistics.median(ratios)
    low, high = quartiles(ratios)
    if higher_is_better:
        if low >= wanted:
            return "met"
        return "within noise" if median >= wanted else "missed"
    if high <= wanted:
        return "met"
    return "within noise" if median <= wanted else "missed"


def first_line(command):
    try:
        out = subprocess.run(command, capture_output=True, text=True, check=False).stdout
    except OSError:
        return "?"
    return out.splitlines()[0].strip() if out else "?"


def machine():
    memory = "?"
    try:
        with open("/proc/meminfo") as f:
            kib = int(re.search(r"MemTotal:\s*(\d+)", f.read()).group(1))
            memory = f"{kib / 2**20:.1f} GiB"
    except (OSError, AttributeError):
        pass
    return [
        f"date: {datetime.datetime.now().astimezone():%Y-%m-%d %H:%M %Z}",
        f"{machine_line()}, {memory} RAM",
        f"locale: LANG={os.environ.get('LANG', '')} LC_ALL={os.environ.get('LC_ALL', '')}",
        f"peers: {first_line(['grep', '--version'])}; {first_line(['rg', '--version'])}; "
        f"{first_line(['hyperfine', '--version'])}",
    ]


def mib(kib):
    return "?" if kib is None else f"{kib / 1024:.1f}"


def ratio_text(ratios):
    low, high = quartiles(ratios)
    return f"{statistics.median(ratios):.2f} ({low:.2f}-{high:.2f})"


def main():
    results = sys.argv[1] if len(sys.argv) > 1 else "build/bench-results"
    cases = []
    with open(os.path.join(results, "cases.tsv")) as f:
        for row in f:
            case_id, target, kind, text, mode, size, folder = row.rstrip("\n").split("\t")
            cases.append((case_id, target, kind, text, mode, int(size), folder))

    for line in machine():
        print(line)
    seen = set()
    for _, target, _, _, _, size, folder in cases:
        if target not in seen:
            seen.add(target)
            print(f"{target}: {folder}, {size} bytes searched ({size / 1e6:.0f} MB)")
    print()

    check = os.path.join(results, "check.txt")
    if os.path.exists(check):
        print("Agreement check (whole rows, sorted; counts of rows):")
        print()
        with open(check) as f:
            for line in f:
                print("    " + line.rstrip())
        print()

    print("Median wall time over interleaved runs (min-max in brackets); MB/s is the bytes")
    print("searched over the median. peer/engine is the median of the per-round ratios of")
    print("the command's time to the engine's (IQR in brackets), above 1 when the engine is")
    print("faster; the engine is korvane-search, and case-blind korvane-search with the code")
    print("page 932 folding. RSS is the peak of one separate run.")
    print()
    print(machine_line())
    print()
    print("| case | literal | command | runs | median s (min-max) | MB/s | peer/engine (IQR) | "
          "max RSS MiB |")
    print("|---|---|---|---|---|---|---|---|")
    rounds_of = {}
    lines = []
    for case_id, target, kind, text, mode, size, _ in cases:
        rounds = load_rounds(os.path.join(results, "times", case_id))
        rounds_of[case_id] = rounds
        engine = "korvane-932" if mode == "ci" else "korvane"
        if not rounds or engine not in rounds[0]:
            continue
        names = [engine] + [n for n in LABELS if n != engine and n in rounds[0]]
        case_label = f"{target} {kind} {'-i' if mode == 'ci' else 'case-sensitive'}"
        label, literal = case_label, f"`{text}`"
        for name in names:
            samples = [r[name] for r in rounds if name in r]
            median = statistics.median(samples)
            ratio = "" if name == engine else ratio_text(paired(rounds, name, rounds, engine))
            rss = mib(max_rss_kib(os.path.join(results, "rss", f"{case_id}.{name}.txt")))
            print(f"| {label} | {literal} | {LABELS[name]} | {len(samples)} | {median:.3f} "
                  f"({min(samples):.3f}-{max(samples):.3f}) | {size / median / 1e6:.0f} | "
                  f"{ratio} | {rss} |")
            wanted = TARGETS.get(name)
            if kind == "rare" and wanted is not None:
                ratios = paired(rounds, name, rounds, engine)
                lines.append(f"{case_label}: {LABELS[engine]} against {LABELS[name]}: "
                             f"{ratio_text(ratios)}, wanted >= {wanted:g}: "
                             f"{verdict(ratios, wanted)}")
            label = literal = ""
    print()

    print("Case-blind with the code page 932 folding against case-sensitive, same literal")
    print("(engine time ratio per round, median and IQR; the goal is at most 1.25):")
    print()
    print(machine_line())
    print()
    print("| case | -i (932) / case-sensitive | verdict |")
    print("|---|---|---|")
    for case_id, target, kind, _, mode, _, _ in cases:
        if mode != "ci":
            continue
        cs = rounds_of.get(case_id[:-3] + "-cs", [])
        ratios = paired(rounds_of[case_id], "korvane-932", cs, "korvane")
        if ratios:
            print(f"| {target} {kind} | {ratio_text(ratios)} | {verdict(ratios, 1.25, False)} |")
    print()

    japanese = [c for c in cases if c[1] == "japanese"]
    if japanese:
        print("Japanese text (code page 932): the engine's time over a peer's, per round")
        print("(median and IQR; below 1 when the engine is faster). rg searches the same")
        print("bytes; rg -E shift_jis decodes every file as a Japanese user would run it; the")
        print("floor only reads. Targets: a common word and the rare word case-sensitive at most")
        print(f"{JAPANESE_AGAINST_RG:g}x rg, case-blind at most {JAPANESE_CASE_BLIND:g}x the "
              "case-sensitive search, on one thread and on all:")
        print()
        print(machine_line())
        print()
        print("| case | threads | engine/rg | verdict | engine/rg -E shift_jis | engine/floor | "
              "-i (932) / case-sensitive | verdict |")
        print("|---|---|---|---|---|---|---|---|")
        for case_id, _, kind, text, mode, _, _ in japanese:
            if mode != "cs":
                continue
            cs = rounds_of.get(case_id, [])
            ci = rounds_of.get(case_id[:-3] + "-ci", [])
            for threads, engine, blind, rg, floor in (
                    ("1", "korvane-j1", "korvane-932-j1", "rg-j1", "floor-j1"),
                    ("all", "korvane", "korvane-932", "rg", "floor")):
                cells = [f"{kind} `{text}`", threads]
                against_rg = paired(cs, engine, cs, rg)
                cells += [ratio_text(against_rg) if against_rg else "",
                          verdict(against_rg, JAPANESE_AGAINST_RG, False) if against_rg else ""]
                sjis = paired(cs, engine, cs, "rg-sjis") if threads == "all" else []
                cells.append(ratio_text(sjis) if sjis else "")
                against_floor = paired(cs, engine, cs, floor)
                cells.append(ratio_text(against_floor) if against_floor else "")
                blind_ratio = paired(ci, blind, cs, engine)
                cells += [ratio_text(blind_ratio) if blind_ratio else "",
                          verdict(blind_ratio, JAPANESE_CASE_BLIND, False) if blind_ratio else ""]
                print("| " + " | ".join(cells) + " |")
        print()

    print("Engine peak memory on a single sparse file (rare literal):")
    print()
    print(machine_line())
    print()
    print("| file | case-sensitive RSS MiB | -i RSS MiB | -i code page 932 RSS MiB |")
    print("|---|---|---|---|")
    memory = {}
    for size in ("1MiB", "4GiB"):
        found = [max_rss_kib(os.path.join(results, "rss", f"single-{size}{suffix}.txt"))
                 for suffix in ("", "-ci", "-ci932")]
        memory[size] = found
        print(f"| {size} | " + " | ".join(mib(k) for k in found) + " |")
    print()

    commands = os.path.join(results, "commands.tsv")
    if os.path.exists(commands):
        print("Commands (of the rare literal's cases):")
        print()
        shown = set()
        with open(commands) as f:
            for row in f:
                case_id, _, line = row.rstrip("\n").split("\t")
                if case_id.startswith("corpus-rare-") and line not in shown:
                    shown.add(line)
                    print(f"    {line.strip()}")
        print()

    print("Targets (rare literal: engine >= rg -j1 and >= 3x grep, judged on the IQR of the")
    print("paired ratios; memory flat):")
    for line in lines:
        print(f"  {line}")
    small, large = memory["1MiB"], memory["4GiB"]
    if None in small or None in large:
        print("  memory: not measured")
    else:
        growth = max(b - a for a, b in zip(small, large))
        print(f"  memory {'flat' if growth <= 512 else 'GROWS'}: 4 GiB file uses {growth:+d} KiB "
              "over the 1 MiB file")


if __name__ == "__main__":
    main()
