#!/usr/bin/python3
"""Start-up and idle memory of the app against an empty Qt Quick window of the same size.

  xvfb-run -a -s '-screen 0 1440x900x24 -noreset' dbus-run-session -- \\
      /usr/bin/python3 bench/screens_startup.py [BUILD] [PAIRS]

What it compares: the app (a cold start in a fresh home, so an empty preview cache, against the
local store) and bench/screens_empty_window (1100×720, like the main window), under identical
conditions: the same display, session bus and environment, the software scene graph, and neither
with the accessibility bus nor QT_LINUX_ACCESSIBILITY_ALWAYS_ON. bench/screens_watch starts each
and watches the screen, not the program, from the fork: a grab every 2 ms gives the first frame,
and for the app the hero preview painted. Then 10 s idle, and the RSS and PSS of the process and
all it started (/proc/PID/smaps_rollup); then it ends and reaps them. PAIRS (at least 7) pairs
run interleaved, each pair in the other order than the one before; it prints the medians and the
minima, and the app's ratios to the empty window's figures of the same run."""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

IDLE_SECONDS = 10


def start_store(executable, data_dir):
    process = subprocess.Popen([executable, "--port", "0", "--data", data_dir], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    env = {}
    for line in process.stdout:
        match = re.match(r"^(ZN_[A-Z_]+)=(.*)$", line.strip())
        if match:
            env[match.group(1)] = match.group(2)
        if line.startswith("data folder:"):
            break
    # Its further output goes nowhere rather than filling a pipe nobody reads.
    subprocess.Popen(["cat"], stdin=process.stdout, stdout=subprocess.DEVNULL)
    return process, env


def watch(build, program, env, picture):
    command = [os.path.join(build, "bench", "screens_watch"), "--idle", str(IDLE_SECONDS)]
    if picture:
        command.append("--picture")
    result = subprocess.run(command + ["--", program], env=env, capture_output=True, text=True, timeout=120)
    figures = dict(line.split(": ", 1) for line in result.stdout.splitlines() if ": " in line)
    if result.returncode != 0:
        raise RuntimeError("%s: %s%s" % (program, result.stdout, result.stderr[-2000:]))
    return {
        "frame": float(figures["first frame ms"]),
        "picture": float(figures.get("picture ms", "nan")),
        "rss": int(figures["rss KiB"]) / 1024,
        "pss": int(figures["pss KiB"]) / 1024,
        "processes": int(figures["processes"]),
    }


def main(build, pairs):
    base_env = {key: value for key, value in os.environ.items()
                if key not in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY")}
    base_env["QT_QUICK_BACKEND"] = "software"
    store_data = tempfile.TemporaryDirectory(prefix="zn-bench-store-")
    store, store_env = start_store(os.path.join(build, "localstore", "zn-localstore"), store_data.name)
    runs = {"empty": [], "app": []}
    try:
        for pair in range(pairs):
            order = ["empty", "app"] if pair % 2 == 0 else ["app", "empty"]
            for which in order:
                home = tempfile.TemporaryDirectory(prefix="zn-bench-home-")
                env = dict(base_env, HOME=home.name, XDG_DATA_HOME=os.path.join(home.name, "data"),
                           XDG_CONFIG_HOME=os.path.join(home.name, "config"),
                           XDG_CACHE_HOME=os.path.join(home.name, "cache"), **store_env)
                if which == "empty":
                    runs[which].append(watch(build, os.path.join(build, "bench", "screens_empty_window"), env, False))
                else:
                    runs[which].append(watch(build, os.path.join(build, "src", "app", "zarnova"), env, True))
                home.cleanup()
                time.sleep(1)
    finally:
        store.terminate()
        store.wait(timeout=10)

    def figure(which, key):
        values = [run[key] for run in runs[which]]
        return statistics.median(values), min(values)

    print("%d interleaved pairs; load average at the end: %s" % (pairs, open("/proc/loadavg").read().strip()))
    rows = [("first frame, empty window (ms)", "empty", "frame"),
            ("first frame, app (ms)", "app", "frame"),
            ("hero preview painted, app (ms)", "app", "picture"),
            ("idle RSS, empty window (MiB)", "empty", "rss"),
            ("idle RSS, app (MiB)", "app", "rss"),
            ("idle PSS, empty window (MiB)", "empty", "pss"),
            ("idle PSS, app (MiB)", "app", "pss")]
    for label, which, key in rows:
        median, minimum = figure(which, key)
        print("%-34s median %7.1f   min %7.1f" % (label, median, minimum))
    print("processes at idle: empty window %d, app %d" % (runs["empty"][0]["processes"], runs["app"][0]["processes"]))
    empty_frame = figure("empty", "frame")
    for label, key, goal in (("first frame", "frame", 2.0), ("hero preview", "picture", 4.0)):
        median, minimum = figure("app", key)
        print("%-14s app / empty window's first frame: %.2f× (medians), %.2f× (minima); goal ≤ %.0f×"
              % (label, median / empty_frame[0], minimum / empty_frame[1], goal))
    pss = figure("app", "pss")[0] / figure("empty", "pss")[0]
    print("idle PSS       app / empty window: %.2f× (medians); goal ≤ 2×" % pss)
    return 0


if __name__ == "__main__":
    build_dir = sys.argv[1] if len(sys.argv) > 1 else "build"
    pair_count = max(7, int(sys.argv[2])) if len(sys.argv) > 2 else 7
    sys.exit(main(build_dir, pair_count))
