#!/usr/bin/python3
"""Takes the README's screenshots of the app against the local store: Discover, the All Wallpapers
grid, a wallpaper sheet and the sign-in sheet; the library, a cart with the bundle discount, the
membership screen and the tray panel. Run through scripts/screenshots.sh."""

import json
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


# Three full-price wallpapers: the cart shows the bundle discount.
CART = [{"kind": "wallpaper", "id": "shot-%d" % i, "slug": "shot-%d" % i, "title": title, "priceCents": 299,
         "onSale": False, "previewPath": ""}
        for i, title in enumerate(["Northern Lights", "Desert Bloom", "Harbour at Dusk"], start=1)]


def shoot_your_screens(app_executable, store, out_dir):
    """The library, the cart, the membership screen and the tray panel, with a cart seeded beforehand."""
    app = App(app_executable, store.env, files={"data/Zarnova/cart.json": json.dumps(CART)})
    try:
        window = app.find(pyatspi.ROLE_FRAME, "Zarnova", timeout=30)
        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Library"))
        app.find(None, "Sign in to see your library")
        shoot(window, os.path.join(out_dir, "library.png"), settle=1)

        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Cart, 3"))
        app.find(None, re.compile("Bundle discount, .+"))
        shoot(window, os.path.join(out_dir, "cart.png"), settle=1)

        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Monthly"))
        app.find(None, "Zarnova Membership")
        shoot(window, os.path.join(out_dir, "membership.png"), settle=1)

        subprocess.run(["xdotool", "search", "--sync", "--name", "^Zarnova$", "windowfocus"], check=False)
        app.key("ctrl+shift+s")
        panel = wait_for("the tray panel", lambda: next(
            (f for f in app.nodes(pyatspi.ROLE_FRAME, "Zarnova") + app.nodes(pyatspi.ROLE_WINDOW, "Zarnova")
             if f.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2] == 340), None))
        app.find(PUSH, "Quit")
        shoot(panel, os.path.join(out_dir, "tray-panel.png"), settle=1)
    finally:
        app.stop()


def main(app_executable, store_executable, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    data = tempfile.TemporaryDirectory(prefix="zn-shots-store-")
    store = LocalStore(store_executable, data.name)
    shoot_your_screens(app_executable, store, out_dir)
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
