#!/usr/bin/python3
"""Takes the README's screenshots of the app against the local store: Discover, the All Wallpapers
grid, a wallpaper sheet and the sign-in sheet. Run through scripts/screenshots.sh."""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import pyatspi  # noqa: E402
from atspi_driver import App, LocalStore, wait_for  # noqa: E402

PUSH = pyatspi.ROLE_PUSH_BUTTON
CARD = re.compile(r".+, (\$|On sale|Owned|Included|Subscribers).*")


def shoot(window, path, settle=2.5):
    """The window's part of the screen, after the previews have had time to arrive."""
    # The pointer rests off the window, so no card shows its hover lift.
    subprocess.run(["xdotool", "mousemove", "1430", "890"], check=False)
    time.sleep(settle)
    x, y, width, height = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage", path],
                   check=True)
    print("screenshots:", path, flush=True)


def main(app_executable, store_executable, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    data = tempfile.TemporaryDirectory(prefix="zn-shots-store-")
    store = LocalStore(store_executable, data.name)
    app = App(app_executable, store.env)
    try:
        window = app.find(pyatspi.ROLE_FRAME, "Zarnova", timeout=30)
        app.find(PUSH, re.compile(r"Featured, .+"), timeout=40)
        shoot(window, os.path.join(out_dir, "discover.png"))

        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "All Wallpapers"))
        wait_for("cards", lambda: app.nodes(PUSH, CARD))
        shoot(window, os.path.join(out_dir, "browse.png"))

        app.press(app.nodes(PUSH, CARD)[1])
        app.find(PUSH, "Close")
        shoot(window, os.path.join(out_dir, "wallpaper-sheet.png"))
        app.press(app.find(PUSH, "Close"))
        app.absent(PUSH, "Close")

        app.press(app.find(None, "Account"))
        app.press(app.find(None, "Sign In…"))
        app.find(PUSH, "Email me a code")
        shoot(window, os.path.join(out_dir, "sign-in.png"), settle=1)
        return 0
    finally:
        app.stop()
        store.stop()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
