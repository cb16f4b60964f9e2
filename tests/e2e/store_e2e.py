#!/usr/bin/python3
"""The store as a person uses it, against the local store: Discover with its hero and carousels,
a search in All Wallpapers, a card's sheet, the cart badge, signing in with the e-mailed code,
and "Buy Now" opening the checkout sheet; then the whole journey: the cart's deal nudge and
bundle discount, checking out and paying, the bought wallpapers in the Library, setting one from
a card's menu (the root window's pixels change) with its toast, the tray panel's Recently Added
and Set Wallpaper, and a membership that ends in the member card.

With --screen-reader, the whole journey runs with a screen reader listening on the accessibility bus.

Run inside a display and a private session bus: tests/e2e/run.sh does both."""

import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

from atspi_driver import App, Failure, LocalStore, ScreenReader, picture_shows, wait_for

PUSH = pyatspi.ROLE_PUSH_BUTTON


def step(text):
    print("e2e:", text, flush=True)


FULL_PRICE_CARD = re.compile(r".+, \$[0-9.]+")


def desktop_strip():
    """The bottom of the screen, below the app's windows: what the root window's picture shows there."""
    return subprocess.run(["import", "-window", "root", "-crop", "1440x60+0+830", "+repage", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout


def add_to_cart(app, card):
    app.press(card)
    app.press(app.find(PUSH, "Add to Cart"))
    app.find(PUSH, "In Cart")
    app.press(app.find(PUSH, "Close"))
    app.absent(PUSH, "In Cart")


def pay_in_sheet(app):
    """Pays on the store's page in the checkout sheet, which closes once the purchase is confirmed."""
    app.find(None, "Secure Checkout", timeout=40)
    app.click_on_page(app.find(PUSH, "Pay", timeout=40), "Secure Checkout")
    app.absent(None, "Secure Checkout", timeout=40)


def journey(app, store):
    step("two full-price wallpapers in the cart: the nudge for one more")
    app.key("Escape")
    app.absent(None, "Secure Checkout")
    app.press(app.find(pyatspi.ROLE_LIST_ITEM, re.compile(r"Cart(, \d+)?")))
    removes = re.compile(r"Remove .+ from cart")
    while app.nodes(PUSH, removes):
        app.press(app.nodes(PUSH, removes)[0])
        time.sleep(0.5)
    app.find(None, "Your cart is empty")
    app.press(app.find(pyatspi.ROLE_LIST_ITEM, "All Wallpapers"))
    cards = wait_for("three full-price cards", lambda: app.nodes(PUSH, FULL_PRICE_CARD)[:3]
                     if len(app.nodes(PUSH, FULL_PRICE_CARD)) >= 3 else None)
    titles = [card.name.split(", ")[0] for card in cards]
    for title in titles[:2]:
        add_to_cart(app, app.find(PUSH, re.compile(re.escape(title) + r", .*")))
    app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Cart, 2"))
    app.find(None, "Add 1 more wallpaper to save 30%")
    if app.nodes(None, re.compile(r"Bundle discount, .+")):
        raise Failure("a discount with two wallpapers")

    step("a third: the bundle discount")
    app.press(app.find(pyatspi.ROLE_LIST_ITEM, "All Wallpapers"))
    add_to_cart(app, app.find(PUSH, re.compile(re.escape(titles[2]) + r", .*")))
    app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Cart, 3"))
    app.find(None, re.compile("Bundle discount, \u2212\\$.+"))
    app.absent(None, "Add 1 more wallpaper to save 30%")

    step("Checkout opens the store's page in the sheet; paying closes it")
    app.press(app.find(PUSH, "Checkout"))
    pay_in_sheet(app)

    step("the bought wallpapers are in the Library with their count")
    app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Library"))
    app.find(None, "3 wallpapers", timeout=40)
    for title in titles:
        app.find(PUSH, re.compile(re.escape(title) + r", Owned"))

    step("Set for This Space from a card's menu changes the desktop and shows the toast")
    before = desktop_strip()
    card = app.find(PUSH, re.compile(re.escape(titles[0]) + r", Owned"))
    x, y, width, height = card.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 3), "click", "3"], check=True)
    app.press(app.find(None, "Set for This Space"))
    wait_for("the desktop picture to change", lambda: desktop_strip() != before, timeout=60)
    app.find(pyatspi.ROLE_ALERT, "Set for This Space.", timeout=30)

    step("the tray panel lists them under Recently Added; Set Wallpaper works from there")
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Zarnova$", "windowfocus"], check=False)
    app.key("ctrl+shift+s")
    app.find(pyatspi.ROLE_LIST, "Recently Added")
    for title in titles:
        app.find(None, title)
    app.press(app.find(None, titles[1]))
    before = desktop_strip()
    app.press(app.find(PUSH, "Set Wallpaper"))
    wait_for("the desktop picture to change", lambda: desktop_strip() != before, timeout=60)
    app.find(PUSH, "Set Wallpaper")
    app.key("Escape")

    step("the membership screen subscribes, then shows the member card")
    app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Monthly"))
    app.press(app.find(PUSH, "Choose Monthly"))
    pay_in_sheet(app)
    app.find(None, "You’re a member", timeout=40)
    app.find(PUSH, "Manage Subscription…")


def main(app_executable, store_executable, with_screen_reader=False):
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    data = tempfile.TemporaryDirectory(prefix="zn-e2e-store-")
    store = LocalStore(store_executable, data.name)
    reader = None
    app = None
    try:
        if with_screen_reader:
            reader = ScreenReader()
        app = App(app_executable, store.env)
        window = app.find(pyatspi.ROLE_FRAME, "Zarnova", timeout=30)
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Zarnova$", "windowfocus"], check=False)

        step("Discover shows the hero and the carousels")
        hero = app.find(PUSH, re.compile(r"Featured, .+"), timeout=40)
        wait_for("the hero's picture", lambda: picture_shows(hero), timeout=30)
        arrivals = app.find(pyatspi.ROLE_LIST, "New Arrivals")
        first_arrival = wait_for("a card in New Arrivals", lambda: app.nodes(PUSH, under=arrivals)[:1])[0]
        wait_for("the first new arrival's picture", lambda: picture_shows(first_arrival), timeout=30)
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
        journey(app, store)
        step("no code or token in the app's log")
        app.assert_no_secrets_logged(store)
        step("passed")
        return 0
    except Failure as failure:
        print("e2e: FAILED:", failure, flush=True)
        # What the screen showed, beside the test's output.
        shot = os.path.abspath("e2e-failure.png")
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
    sys.exit(main(sys.argv[1], sys.argv[2], "--screen-reader" in sys.argv[3:]))
