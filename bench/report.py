#!/usr/bin/env python3
"""Turns the results of scripts/bench into tables (Markdown).

    bench/report.py build/bench-results

Reads cases.tsv, times/<case>/round-*.json (hyperfine exports, one run of each
command per round), rss/*.txt (/usr/bin/time -v) and check.txt.
"""

import datetime
import glob
import json
import os
import platform
import re
import statistics
import subprocess
import sys

ENGINE = "korvane"
PEERS = ["grep", "rg-j1", "rg"]
LABELS = {"korvane": "korvane-search", "grep": "grep", "rg-j1": "rg -j1", "rg": "rg"}
TARGETS = {"rg-j1": 1.0, "grep": 3.0}  # engine speed-up wanted on the rare literal


def max_rss_kib(path):
    try:
        with open(path) as f:
            found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
    except OSError:
        return None
    return int(found.group(1)) if found else None


def load_times(folder):
    times = {}
    for path in sorted(glob.glob(os.path.join(folder, "round-*.json"))):
        with open(path) as f:
            for result in json.load(f)["results"]:
                times.setdefault(result["command"], []).extend(result["times"])
    return times


def first_line(command):
    try:
        out = subprocess.run(command, capture_output=True, text=True, check=False).stdout
    except OSError:
        return "?"
    return out.splitlines()[0].strip() if out else "?"


def machine():
    cpu = "?"
    try:
        with open("/proc/cpuinfo") as f:
            found = re.search(r"^model name\s*:\s*(.*)$", f.read(), re.M)
            cpu = found.group(1) if found else cpu
    except OSError:
        pass
    memory = "?"
    try:
        with open("/proc/meminfo") as f:
            kib = int(re.search(r"MemTotal:\s*(\d+)", f.read()).group(1))
            memory = f"{kib / 2**20:.1f} GiB"
    except (OSError, AttributeError):
        pass
    return [
        f"date: {datetime.datetime.now().astimezone():%Y-%m-%d %H:%M %Z}",
        f"machine: {os.cpu_count()} CPUs, {cpu}, {memory} RAM, {platform.system()} "
        f"{platform.release()}",
        f"locale: LANG={os.environ.get('LANG', '')} LC_ALL={os.environ.get('LC_ALL', '')}",
        f"peers: {first_line(['grep', '--version'])}; {first_line(['rg', '--version'])}; "
        f"{first_line(['hyperfine', '--version'])}",
    ]


def mib(kib):
    return "?" if kib is None else f"{kib / 1024:.1f}"


def main():
    results = sys.argv[1] if len(sys.argv) > 1 else "build/bench-results"
    cases = []
    with open(os.path.join(results, "cases.tsv")) as f:
        for row in f:
            case_id, target, kind, text, mode, size, folder = row.rstrip("\n").split("\t")
            cases.append((case_id, target, kind, text, mode, int(size), folder))

    for line in machine():
        print(line)
    for target in ("corpus", "include"):
        size, folder = next((c[5], c[6]) for c in cases if c[1] == target)
        print(f"{target}: {folder}, {size} bytes searched ({size / 1e6:.0f} MB)")
    print()

    check = os.path.join(results, "check.txt")
    if os.path.exists(check):
        print("Agreement check (lines found on the corpus):")
        print()
        with open(check) as f:
            for line in f:
                print("    " + line.rstrip())
        print()

    print("Median wall time over interleaved runs (min-max in brackets); MB/s is the bytes")
    print("searched over the median; peer/engine is the peer's median over the engine's,")
    print("above 1 when the engine is faster; RSS is the peak of one separate run.")
    print()
    print("| case | literal | command | runs | median s (min-max) | MB/s | peer/engine | "
          "max RSS MiB |")
    print("|---|---|---|---|---|---|---|---|")
    shortfalls = []
    for case_id, target, kind, text, mode, size, _ in cases:
        times = load_times(os.path.join(results, "times", case_id))
        if ENGINE not in times:
            continue
        engine = statistics.median(times[ENGINE])
        case_label = f"{target} {kind} {'-i' if mode == 'ci' else 'case-sensitive'}"
        label, literal = case_label, f"`{text}`"
        for name in [ENGINE] + PEERS:
            samples = times.get(name)
            if not samples:
                continue
            median = statistics.median(samples)
            ratio = "" if name == ENGINE else f"{median / engine:.2f}"
            rss = mib(max_rss_kib(os.path.join(results, "rss", f"{case_id}.{name}.txt")))
            print(f"| {label} | {literal} | {LABELS[name]} | {len(samples)} | {median:.3f} "
                  f"({min(samples):.3f}-{max(samples):.3f}) | {size / median / 1e6:.0f} | "
                  f"{ratio} | {rss} |")
            wanted = TARGETS.get(name)
            if kind == "rare" and wanted is not None and median / engine < wanted:
                shortfalls.append(f"{case_label}: engine {engine:.3f} s, {LABELS[name]} {median:.3f} s,"
                                  f" speed-up {median / engine:.2f} (wanted >= {wanted:g})")
            label = literal = ""
    print()

    print("Engine peak memory on a single sparse file (rare literal):")
    print()
    print("| file | case-sensitive RSS MiB | -i RSS MiB |")
    print("|---|---|---|")
    memory = {}
    for size in ("1MiB", "4GiB"):
        cs = max_rss_kib(os.path.join(results, "rss", f"single-{size}.txt"))
        ci = max_rss_kib(os.path.join(results, "rss", f"single-{size}-ci.txt"))
        memory[size] = (cs, ci)
        print(f"| {size} | {mib(cs)} | {mib(ci)} |")
    print()

    commands = os.path.join(results, "commands.tsv")
    if os.path.exists(commands):
        print("Commands (corpus and /usr/include, -i added for the case-blind rows):")
        print()
        shown = set()
        with open(commands) as f:
            for row in f:
                case_id, _, line = row.rstrip("\n").split("\t")
                if case_id.endswith("-rare-cs") and line not in shown:
                    shown.add(line)
                    print(f"    {line.strip()}")
        print()

    print("Targets (rare literal: engine >= rg -j1 and >= 3x grep; memory flat):")
    for line in shortfalls:
        print(f"  MISSED {line}")
    if not shortfalls:
        print("  speed targets met")
    small, large = memory["1MiB"], memory["4GiB"]
    if None in small or None in large:
        print("  memory: not measured")
    else:
        growth = max(large[0] - small[0], large[1] - small[1])
        verdict = "flat" if growth <= 512 else "GROWS"
        print(f"  memory {verdict}: 4 GiB file uses {growth:+d} KiB over the 1 MiB file")


if __name__ == "__main__":
    main()
