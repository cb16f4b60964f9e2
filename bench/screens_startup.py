#!/usr/bin/python3
"""Start-up and idle memory of the main window against an empty Qt Quick window, in one run.

  xvfb-run -a -s '-screen 0 1440x900x24 -noreset' dbus-run-session -- \
      /usr/bin/python3 bench/screens_startup.py build

Start-up is the time from starting the process until Discover shows its hero with a picture in it
(the hero's part of the screen no longer the flat placeholder), found through the accessibility tree
and screen grabs (each grab takes some 50 ms, the resolution of the figure); the empty window
reports its first frame on its output. Idle memory is the
resident set size 10 s after that, both with the software scene graph."""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import pyatspi  # noqa: E402
from atspi_driver import App, LocalStore, picture_shows, wait_for  # noqa: E402


def rss_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def main(build):
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])

    started = time.monotonic()
    empty = subprocess.Popen([os.path.join(build, "bench", "screens_empty_window")], stdout=subprocess.PIPE,
                             text=True, env=dict(os.environ, QT_QUICK_BACKEND="software"))
    # Timed from the process start, like the app, not from its main().
    empty.stdout.readline()
    empty_first_frame = (time.monotonic() - started) * 1000
    time.sleep(10)
    empty_rss = rss_mib(empty.pid)
    empty.terminate()

    data = tempfile.TemporaryDirectory(prefix="zn-bench-store-")
    store = LocalStore(os.path.join(build, "localstore", "zn-localstore"), data.name)
    app = App(os.path.join(build, "src", "app", "zarnova"), store.env)
    try:
        hero = app.find(pyatspi.ROLE_PUSH_BUTTON, re.compile(r"Featured, .+"), timeout=60)
        wait_for("a picture in the hero", lambda: picture_shows(hero), timeout=60, interval=0.05)
        app_first_page = (time.monotonic() - app.started) * 1000
        time.sleep(10)
        app_rss = rss_mib(app.process.pid)
    finally:
        app.stop()
        store.stop()

    print("first painted frame, empty Qt Quick window: %6.0f ms" % empty_first_frame)
    print("first Discover page with previews:          %6.0f ms" % app_first_page)
    print("idle resident memory, empty window:         %6.1f MiB" % empty_rss)
    print("idle resident memory, app on Discover:      %6.1f MiB" % app_rss)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "build"))
