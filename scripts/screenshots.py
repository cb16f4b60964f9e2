#!/usr/bin/python3
"""Takes the README's screenshots of the app against the local store: Discover, the All Wallpapers
grid, a wallpaper sheet and the sign-in sheet; then, signed in, a cart with the bundle discount,
the library of the wallpapers it bought, the membership screen and the tray panel. Run through
scripts/screenshots.sh."""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import pyatspi  # noqa: E402
from atspi_driver import App, LocalStore, wait_for  # noqa: E402
from store_e2e import FULL_PRICE_CARD, add_to_cart, pay_in_sheet  # noqa: E402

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


def sign_in(app, store, email):
    app.press(app.find(None, "Account"))
    app.press(app.find(None, "Sign In…"))
    app.type_into(app.find(None, "Email"), email)
    app.press(app.find(PUSH, "Email me a code"))
    app.type_into(app.find(None, "Code"), store.code_for(email))
    app.press(app.find(PUSH, "Verify"))
    app.find(None, "Account, " + email, timeout=30)


def shoot_your_screens(app_executable, store, out_dir):
    """Signed in: a cart of three with the bundle discount, the library once they are paid for,
    the membership screen and the tray panel with them under Recently Added."""
    app = App(app_executable, store.env)
    try:
        window = app.find(pyatspi.ROLE_FRAME, "Zarnova", timeout=30)
        sign_in(app, store, "shots@example.com")

        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "All Wallpapers"))
        cards = wait_for("three full-price cards", lambda: app.nodes(PUSH, FULL_PRICE_CARD)[:3]
                         if len(app.nodes(PUSH, FULL_PRICE_CARD)) >= 3 else None)
        for title in [card.name.split(", ")[0] for card in cards]:
            add_to_cart(app, app.find(PUSH, re.compile(re.escape(title) + r", .*")))
        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Cart, 3"))
        app.find(None, re.compile("Bundle discount, .+"))
        shoot(window, os.path.join(out_dir, "cart.png"))

        app.press(app.find(PUSH, "Checkout"))
        pay_in_sheet(app)
        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Library"))
        app.find(None, "3 wallpapers", timeout=40)
        shoot(window, os.path.join(out_dir, "library.png"))

        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Monthly"))
        app.find(None, "Zarnova Membership")
        shoot(window, os.path.join(out_dir, "membership.png"), settle=1)

        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Zarnova$", "windowfocus"],
                       check=False)
        app.key("ctrl+shift+s")
        app.find(pyatspi.ROLE_LIST, "Recently Added")
        panel = wait_for("the tray panel", lambda: next(
            (f for f in app.nodes(pyatspi.ROLE_FRAME, "Zarnova") + app.nodes(pyatspi.ROLE_WINDOW, "Zarnova")
             if f.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2] == 340), None))
        shoot(panel, os.path.join(out_dir, "tray-panel.png"))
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
