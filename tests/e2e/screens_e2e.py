#!/usr/bin/python3
"""Every screen and sheet with a screen reader listening, as a screen-reader user moves through
the app: every screen of the sidebar twice, every store sheet opened and closed on each visit, a
search that empties the grid, the sign-in sheet, the checkout sheet, the tray panel and the settings window with each of its tabs.
The app must stay up throughout; leaving a screen or closing a sheet destroys its items while the
accessibility bridge reports on them.

Run inside a display and a private session bus (tests/e2e/run.sh does both)."""

import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_driver import App, Failure, LocalStore, ScreenReader, wait_for

PUSH = pyatspi.ROLE_PUSH_BUTTON
CARD = re.compile(r".+, (\$|On sale|Owned|Included|Subscribers).*")
SCREENS = ["Discover", "All Wallpapers", "Packs", "99¢ Deals", "Monthly", "Library", "Cart"]
SETTINGS_TABS = ["Account", "Wallpaper", "General", "Storage", "About"]


def step(text):
    print("e2e:", text, flush=True)


def focus(title):
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % re.escape(title), "windowfocus"],
                   check=False)


def open_screen(app, title):
    app.press(app.find(pyatspi.ROLE_LIST_ITEM, re.compile(re.escape(title) + r"(, \d+)?")))
    app.find(pyatspi.ROLE_HEADING, title)


def open_and_close_sheet(app, opener, by_escape):
    """Opens a store sheet from `opener` (a card or the hero) and closes it with its Close button
    or with Escape."""
    app.press(opener)
    close = app.find(PUSH, "Close")
    if by_escape:
        focus("Zarnova")
        app.key("Escape")
    else:
        app.press(close)
    app.absent(PUSH, "Close")


def visit_screens(app, round_number):
    escape = round_number % 2 == 0
    for title in SCREENS:
        step("round %d: %s" % (round_number, title))
        open_screen(app, title)
        if title == "Discover":
            open_and_close_sheet(app, app.find(PUSH, re.compile(r"Featured, .+"), timeout=40), escape)
        elif title in ("All Wallpapers", "Packs", "99¢ Deals"):
            card = app.find(PUSH, CARD, timeout=40)
            open_and_close_sheet(app, card, escape)
            # A second card, so a sheet is made anew for another item.
            cards = app.nodes(PUSH, CARD)
            if len(cards) > 1:
                open_and_close_sheet(app, cards[1], not escape)
            if title == "All Wallpapers":
                # A search that matches nothing replaces the grid with the empty state, and back.
                field = app.find(None, "Search wallpapers")
                app.type_into(field, "no such wallpaper")
                app.find(None, "No matches")
                app.key("ctrl+a")
                app.key("BackSpace")
                app.find(PUSH, CARD)


def visit_settings(app):
    focus("Zarnova")
    app.key("ctrl+comma")
    frame = app.find(pyatspi.ROLE_FRAME, "Zarnova Settings")
    for tab in SETTINGS_TABS:
        app.press(wait_for(tab, lambda: app.nodes(pyatspi.ROLE_PAGE_TAB, tab, under=frame)[:1])[0])
    focus("Zarnova Settings")
    app.key("ctrl+w")
    wait_for("the settings to close", lambda: not app.nodes(pyatspi.ROLE_PAGE_TAB, "Account"))


def visit_tray_panel(app):
    focus("Zarnova")
    app.key("ctrl+shift+s")
    app.find(None, "Browse the Store…")
    app.key("Escape")
    app.absent(None, "Browse the Store…")


def sign_in(app, store, email):
    app.press(app.find(None, "Account"))
    app.press(app.find(None, "Sign In…"))
    app.type_into(app.find(None, "Email"), email)
    app.press(app.find(PUSH, "Email me a code"))
    app.type_into(app.find(None, "Code"), store.code_for(email))
    app.press(app.find(PUSH, "Verify"))
    app.find(None, "Account, " + email, timeout=30)


def main(app_executable, store_executable):
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    data = tempfile.TemporaryDirectory(prefix="zn-e2e-store-")
    store = LocalStore(store_executable, data.name)
    reader = None
    app = None
    try:
        reader = ScreenReader()
        app = App(app_executable, store.env)
        app.find(pyatspi.ROLE_FRAME, "Zarnova", timeout=30)
        focus("Zarnova")

        for round_number in (1, 2):
            visit_screens(app, round_number)

        step("the sign-in sheet opens and closes")
        for _ in range(2):
            app.press(app.find(None, "Account"))
            app.press(app.find(None, "Sign In…"))
            app.find(None, "Email")
            focus("Zarnova")
            app.key("Escape")
            app.absent(None, "Email")

        step("the tray panel and the settings window, twice each")
        for _ in range(2):
            visit_tray_panel(app)
            visit_settings(app)

        step("signed in: the checkout sheet opens and closes")
        sign_in(app, store, "reader-%d@example.com" % int(time.time()))
        for _ in range(2):
            open_screen(app, "All Wallpapers")
            app.press(app.find(PUSH, re.compile(r".+, (\$|On sale).*"), timeout=40))
            app.press(app.find(PUSH, "Buy Now"))
            app.find(None, "Secure Checkout", timeout=40)
            app.press(app.find(PUSH, "Done"))
            app.absent(None, "Secure Checkout", timeout=20)
            app.press(app.find(PUSH, "Close"))
            app.absent(PUSH, "Close")

        step("signed in, every screen once more")
        visit_screens(app, 3)
        app.assert_running()
        step("passed")
        return 0
    except Failure as failure:
        print("e2e: FAILED:", failure, flush=True)
        shot = os.path.abspath("e2e-screens-failure.png")
        subprocess.run(["import", "-window", "root", shot], check=False)
        print("e2e: the screen at the failure:", shot, flush=True)
        return 1
    finally:
        if app:
            app.stop()
        if reader:
            reader.stop()
        store.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
