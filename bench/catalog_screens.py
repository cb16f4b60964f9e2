#!/usr/bin/python3
"""The store screens with catalogs of 36, 1,000, 10,000 and 50,000 wallpapers: a build against
itself across sizes, or two builds against each other, runs interleaved (for each size, each build
in turn) so both see the same machine.

  xvfb-run -a -s '-screen 0 1440x900x24 -noreset' dbus-run-session -- \
      /usr/bin/python3 bench/catalog_screens.py [--sizes 36,1000,10000,50000] BUILD [OTHER_BUILD]

For each size and build, with the software scene graph:
- start-up: from starting the process until Discover's hero shows a picture (screen grabs, about
  50 ms apart: the resolution of the figure);
- the longest gap between two frames from the first frame until then, from the render loop's own
  frame log read as it is written (the loading skeleton animates, so a gap is time the main thread
  could not draw);
- resident and proportional set size 10 s after start-up;
- dragging the All Wallpapers scroll bar from top to bottom with the pointer in 2 s: the median and
  the longest gap between frames while it moves;
- the machine's 1-minute load average as the run starts."""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402
from atspi_driver import App, LocalStore, picture_shows, wait_for  # noqa: E402

FRAME = re.compile(r"Frame rendered with '\w+' renderloop")


class FrameClock:
    """The arrival time of every frame the app reports on its standard error."""

    def __init__(self, stream):
        self.frames = []
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in stream:
            if FRAME.search(line):
                self.frames.append(time.monotonic())

    def gaps(self, start, end):
        """Gaps (ms) between frames inside [start, end], the wait for the first one included."""
        times = [start] + [t for t in self.frames if start <= t <= end]
        return [(b - a) * 1000 for a, b in zip(times, times[1:])]


def memory_mib(pid):
    values = {}
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            key, _, rest = line.partition(":")
            if key in ("Rss", "Pss"):
                values[key] = int(rest.split()[0]) / 1024
    return values.get("Rss", 0.0), values.get("Pss", 0.0)


def drag_scroll_bar(app, grid):
    """Presses the scroll bar's handle at the top of the grid and moves it to the bottom."""
    bars = app.nodes(pyatspi.ROLE_SCROLL_BAR, under=grid)
    if not bars:
        return None
    box = bars[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = box.x + box.width // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(box.y + 4)], check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    started = time.monotonic()
    steps = 80
    for step in range(1, steps + 1):
        subprocess.run(["xdotool", "mousemove", str(x), str(box.y + 4 + (box.height - 8) * step // steps)],
                       check=True)
        time.sleep(2.0 / steps)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)
    return started, time.monotonic()


def run(build, size, store_executable):
    load = os.getloadavg()[0]
    data = tempfile.TemporaryDirectory(prefix="zn-bench-store-")
    store = LocalStore(store_executable, data.name, ["--wallpapers", str(size)])
    env = dict(store.env, QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true")
    pipe_read, pipe_write = os.pipe()
    clock = FrameClock(os.fdopen(pipe_read, "r", errors="replace"))
    app = App(os.path.join(build, "src", "app", "zarnova"), env, output=pipe_write)
    os.close(pipe_write)
    result = {"build": build, "size": size, "load": load}
    try:
        hero = app.find(pyatspi.ROLE_PUSH_BUTTON, re.compile(r"Featured, .+"), timeout=600)
        wait_for("a picture in the hero", lambda: picture_shows(hero), timeout=120, interval=0.05)
        shown = time.monotonic()
        result["startup_ms"] = (shown - app.started) * 1000
        first = [t for t in clock.frames if t <= shown]
        result["startup_gap_ms"] = max(clock.gaps(first[0], shown)) if len(first) > 1 else float("nan")
        time.sleep(10)
        result["rss_mib"], result["pss_mib"] = memory_mib(app.process.pid)

        try:
            app.press(app.find(pyatspi.ROLE_LIST_ITEM, "All Wallpapers"))
        except GLib.GError:
            # The press arrived but the app was too busy to answer it in time: the grid still comes.
            pass
        grid = app.find(pyatspi.ROLE_LIST, "All Wallpapers", timeout=600)
        time.sleep(2)
        span = drag_scroll_bar(app, grid)
        if span:
            time.sleep(0.5)
            gaps = clock.gaps(*span)
            result["scroll_median_ms"] = statistics.median(gaps) if gaps else float("nan")
            result["scroll_max_ms"] = max(gaps) if gaps else float("nan")
            result["scroll_frames"] = len(gaps)
    finally:
        app.stop()
        store.stop()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="36,1000,10000,50000")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    store_executable = os.path.join(args.builds[0], "localstore", "zn-localstore")

    columns = ("size", "load", "startup_ms", "startup_gap_ms", "rss_mib", "pss_mib", "scroll_median_ms",
               "scroll_max_ms", "scroll_frames", "build")
    print("\t".join(columns), flush=True)
    for size in (int(s) for s in args.sizes.split(",")):
        for build in args.builds:
            result = run(build, size, store_executable)
            print("\t".join(("%.1f" % result[c]) if isinstance(result.get(c), float) else str(result.get(c, "-"))
                            for c in columns), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
