#!/usr/bin/env python3
"""Draws the scaling curves of scripts/bench-parallel with gnuplot.

    bench/plot_scaling.py build/bench-parallel docs/scaling.png

Reads curves.json (bench/scaling_report.py writes it): for each tree, the
median time at 1 to 16 threads of the engine, ripgrep and the two floors, and
the defaults of the engine and ripgrep, drawn as level lines since their
thread counts are their own. One chart per tree, both axes logarithmic, so
that equal slopes are equal speed-ups.
"""

import json
import os
import subprocess
import sys
import tempfile

# what: (title, line colour, dash type, point type)
LINES = {
    "k": ("engine", "#c0392b", 1, 7),
    "rg": ("ripgrep", "#2471a3", 1, 5),
    "fl": ("parallel floor", "#1e8449", 2, 9),
    "fp": ("private floor", "#7d3c98", 2, 15),
    "fo": ("ordered floor", "#7f8c8d", 2, 11),
    "b": ("baseline", "#d68910", 1, 13),
}
DEFAULTS = {"k": "engine, default", "rg": "ripgrep, default", "b": "baseline, default"}
ORDER = ["include", "small", "big", "japanese"]


def main():
    results, picture = sys.argv[1], sys.argv[2]
    with open(os.path.join(results, "curves.json")) as f:
        curves = json.load(f)
    trees = [t for t in ORDER if t in curves] + [t for t in curves if t not in ORDER]
    if not trees:
        print("plot_scaling: no scaling case was run, nothing to draw")
        return 0
    machine = ""
    try:
        with open(os.path.join(results, "machine.txt")) as f:
            lines = f.read().splitlines()
        values = dict(line.split(": ", 1) for line in lines if ": " in line)
        # The machine line names the processor, its family and the kernel.
        processor = values["machine"].split(", ")[0]
        machine = (f"{values['processors'].split()[0]} processors, {processor}, "
                   f"{values['memory']}, {values['system'].split(';')[0]}; "
                   f"engine {values['engine'].split(',')[0]}; run {values['run'].split(', ')[0]}")
    except (OSError, KeyError):
        pass
    columns = 2 if len(trees) > 1 else 1
    rows = (len(trees) + columns - 1) // columns
    with tempfile.TemporaryDirectory() as scratch:
        program = [
            f"set terminal pngcairo size {640 * columns},{520 * rows + 50} font 'DejaVu Sans,10'",
            f"set output '{picture}'",
            f"set multiplot layout {rows},{columns} title "
            f"\"Search time against threads, warm, case-blind, rare word (medians)\\n{machine}\"",
            "set logscale x 2",
            "set logscale y 10",
            "set xtics (1, 2, 4, 8, 16)",
            "set xrange [0.85:19]",
            "set ytics (0.005, 0.01, 0.015, 0.02, 0.03, 0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, "
            "1, 1.5, 2, 3, 5, 7, 10, 15, 20)",
            "set format y '%g'",
            "set xlabel 'threads (-j)'",
            "set ylabel 'seconds'",
            "set grid xtics ytics mytics lc rgb '#dddddd'",
            "set key below horizontal maxrows 3 font ',9' spacing 0.9 width -2",
        ]
        for tree in trees:
            curve = curves[tree]
            values = [t for line in curve["lines"].values() for _, t in line]
            values += list(curve["defaults"].values())
            low, high = min(values), max(values)
            plots = []
            for what, points in curve["lines"].items():
                if not points:
                    continue
                data = os.path.join(scratch, f"{tree}-{what}.dat")
                with open(data, "w") as f:
                    f.writelines(f"{n} {t}\n" for n, t in points)
                title, colour, dash, point = LINES[what]
                plots.append(f"'{data}' using 1:2 with linespoints title '{title}' "
                             f"lc rgb '{colour}' dt {dash} lw 2 pt {point} ps 1.1")
            for what, seconds in curve["defaults"].items():
                title = DEFAULTS[what]
                if what == "k":
                    title += f" ({curve['default_threads']} threads)"
                plots.append(f"{seconds} with lines title '{title}' lc rgb '{LINES[what][1]}' "
                             "dt (2, 3) lw 2")
            program += [
                f"set title \"{curve['label']}\"",
                f"set yrange [{low / 1.3}:{high * 1.6}]",
                "plot " + ", ".join(plots),
            ]
        program.append("unset multiplot")
        subprocess.run(["gnuplot"], input="\n".join(program) + "\n", text=True, check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
