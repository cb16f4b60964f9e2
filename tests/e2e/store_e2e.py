#!/usr/bin/python3
"""The store as a person uses it, against the local store: Discover with its hero and carousels,
a search in All Wallpapers, a card's sheet, the cart badge, signing in with the e-mailed code,
and "Buy Now" opening the checkout sheet.

Run inside a display and a private session bus: tests/e2e/run.sh does both."""

import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_driver import App, Failure, LocalStore, picture_shows, wait_for

PUSH = pyatspi.ROLE_PUSH_BUTTON


def step(text):
    print("e2e:", text, flush=True)


def main(app_executable, store_executable):
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    data = tempfile.TemporaryDirectory(prefix="zn-e2e-store-")
    store = LocalStore(store_executable, data.name)
    app = None
    try:
        app = App(app_executable, store.env)
        window = app.find(pyatspi.ROLE_FRAME, "Zarnova", timeout=30)
        subprocess.run(["xdotool", "search", "--sync", "--name", "^Zarnova$", "windowfocus"], check=False)

        step("Discover shows the hero and the carousels")
        hero = app.find(PUSH, re.compile(r"Featured, .+"), timeout=40)
        wait_for("the hero's picture", lambda: picture_shows(hero), timeout=30)
        app.find(pyatspi.ROLE_LIST, "New Arrivals")
        # Below the fold: in the tree, not on the screen.
        app.find(pyatspi.ROLE_LIST, "Packs", showing=False)

        step("a search in All Wallpapers narrows the grid")
        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "All Wallpapers"))
        grid = app.find(pyatspi.ROLE_LIST, "All Wallpapers")
        before = wait_for("cards in the grid", lambda: len(app.nodes(PUSH, re.compile(r".+, (\$|On sale|Owned|Included|Subscribers).*"))))
        first = app.nodes(PUSH, re.compile(r".+, (\$|On sale|Owned|Included|Subscribers).*"))[0]
        title = first.name.split(", ")[0]
        app.type_into(app.find(None, "Search wallpapers"), title)
        wait_for("the grid to narrow",
                 lambda: 0 < len(app.nodes(PUSH, re.compile(r".+, (\$|On sale|Owned|Included|Subscribers).*"))) < before)

        step("a card opens its sheet; Add to Cart turns into In Cart and the badge shows 1")
        card = app.nodes(PUSH, re.compile(re.escape(title) + r", .*"))[0]
        app.press(card)
        add = app.find(PUSH, "Add to Cart")
        app.press(add)
        app.find(PUSH, "In Cart")
        app.find(pyatspi.ROLE_LIST_ITEM, "Cart, 1")

        step("signing in with the e-mailed code puts the address on the account menu")
        app.press(app.find(PUSH, "Close"))
        app.absent(PUSH, "In Cart")
        email = "e2e-%d@example.com" % int(time.time())
        account = app.find(None, "Account")
        app.press(account)
        app.press(app.find(None, "Sign In…"))
        app.type_into(app.find(None, "Email"), email)
        app.press(app.find(PUSH, "Email me a code"))
        code = store.code_for(email)
        app.type_into(app.find(None, "Code"), code)
        app.press(app.find(PUSH, "Verify"))
        app.find(None, "Account, " + email, timeout=30)

        step("Buy Now opens the checkout sheet")
        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "All Wallpapers"))
        card = app.find(PUSH, re.compile(r".+, (\$|On sale).*"))
        app.press(card)
        app.press(app.find(PUSH, "Buy Now"))
        app.find(None, "Secure Checkout", timeout=40)
        step("passed")
        return 0
    except Failure as failure:
        print("e2e: FAILED:", failure, flush=True)
        return 1
    finally:
        if app:
            app.stop()
        store.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
