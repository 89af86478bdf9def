"""One line naming the machine a figure was taken on: a figure holds there.

The processor's model name alone may not tell its generation (a virtual
machine may report only "AMD EPYC"), so its family, model and stepping and the
features that decide how fast the system copies into a read buffer (fsrm,
erms) and how wide the search's loops are (avx2, avx512bw) go with it.
"""

import os
import platform
import re


def processor():
    try:
        with open("/proc/cpuinfo") as f:
            info = f.read()
    except OSError:
        return platform.processor() or "?"

    def field(name):
        found = re.search(rf"^{name}\s*:\s*(.*)$", info, re.M)
        return found.group(1).strip() if found else "?"

    flags = set(field("flags").split())
    features = [f for f in ("fsrm", "erms", "avx2", "avx512bw") if f in flags]
    return (f"{field('model name')} (family {field('cpu family')} model {field('model')} "
            f"stepping {field('stepping')}; {' '.join(features) or 'no fsrm/erms/avx2'})")


def line():
    usable = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    return (f"machine: {processor()}, {os.cpu_count()} processors ({usable} usable); "
            f"kernel {platform.system()} {platform.release()}")


if __name__ == "__main__":
    print(line())
