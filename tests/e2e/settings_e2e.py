#!/usr/bin/python3
"""The settings window as a person uses it, against the local store: opened with its shortcut, it
signs in from the Account tab (claiming a wallpaper bought as a guest); once the tray panel has
set that wallpaper (downloading its original), the Storage tab shows the room the originals take
and removes them; launch at login writes and removes the autostart entry; the default scope chosen
in the settings shows in the tray panel's picker and is stored; Sign Out from the Account tab.

Run inside a display and a private session bus (CTest's SettingsEndToEnd does both):
    xvfb-run -a -s '-screen 0 1440x900x24 -noreset' \\
        dbus-run-session --config-file=tests/common/private-bus.conf -- \\
        /usr/bin/python3 tests/e2e/settings_e2e.py APP STORE"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.request

import pyatspi

from atspi_driver import App, Failure, LocalStore, wait_for

PUSH = pyatspi.ROLE_PUSH_BUTTON
# The scope pickers' options are checkable buttons: check boxes to assistive tools.
SCOPE_OPTION = pyatspi.ROLE_CHECK_BOX
SIZE_ROW = re.compile(r"Downloaded originals, (.+)")


def step(text):
    print("e2e:", text, flush=True)


def http(method, url, body=None, headers=None):
    request = urllib.request.Request(url, method=method, data=json.dumps(body).encode() if body is not None else None,
                                     headers=dict({"Content-Type": "application/json"}, **(headers or {})))
    with urllib.request.urlopen(request, timeout=10) as reply:
        text = reply.read()
        return json.loads(text) if text and reply.headers.get_content_type() == "application/json" else None


def buy_as_guest(store, email):
    """Buys the first published wallpaper on the store's own pages, as a guest with `email`;
    its title."""
    key = store.env["ZN_SUPABASE_ANON_KEY"]
    rows = http("GET", store.backend.rstrip("/") + "/rest/v1/wallpapers?select=id,title&is_published=eq.true&limit=1",
                headers={"apikey": key, "Authorization": "Bearer " + key})
    site = store.env["ZN_SITE_URL"].rstrip("/")
    session = http("POST", site + "/api/checkout", {"items": [{"kind": "wallpaper", "id": rows[0]["id"]}], "email": email})
    urllib.request.urlopen(urllib.request.Request(session["url"] + "/pay", method="POST", data=b""), timeout=10).read()
    return rows[0]["title"]


def focus(title):
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % re.escape(title), "windowfocus"],
                   check=False)


def size_shown(settings):
    nodes = settings.nodes(None, SIZE_ROW)
    return SIZE_ROW.fullmatch(nodes[0].name).group(1) if nodes else None


class Window:
    """One window of the app: the app's own finding, rooted at that window's frame; the settings
    window and the tray panel both hold an "All Spaces"."""

    def __init__(self, app, frame):
        self.app = app
        self.frame = frame

    def nodes(self, role=None, name=None):
        original = self.app.root
        self.app.root = self.frame
        try:
            return self.app.nodes(role, name)
        finally:
            self.app.root = original

    def find(self, role, name, timeout=20.0):
        return wait_for("%r in %r" % (name, self.frame.name), lambda: (self.nodes(role, name) or [None])[0], timeout)


def close(settings):
    focus("Zarnova Settings")
    settings.app.key("ctrl+w")
    wait_for("the settings to close", lambda: not settings.nodes(pyatspi.ROLE_PAGE_TAB, "Account"))


def stored_defaults(home):
    path = os.path.join(home, "config", "Zarnova", "Zarnova.conf")
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def main(app_executable, store_executable):
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    data = tempfile.TemporaryDirectory(prefix="zn-e2e-store-")
    store = LocalStore(store_executable, data.name)
    app = None
    try:
        email = "settings-%d@example.com" % int(time.time())
        title = buy_as_guest(store, email)

        app = App(app_executable, store.env)
        app.find(pyatspi.ROLE_FRAME, "Zarnova", timeout=30)
        focus("Zarnova")

        step("Ctrl+, opens the settings with its five tabs; signed out, the Account tab offers Sign In…")
        app.key("ctrl+comma")
        settings = Window(app, app.find(pyatspi.ROLE_FRAME, "Zarnova Settings"))
        for tab in ("Account", "Wallpaper", "General", "Storage", "About"):
            settings.find(pyatspi.ROLE_PAGE_TAB, tab)
        settings.find(None, "You're not signed in.")

        step("signing in from the settings claims the guest purchase")
        app.press(settings.find(PUSH, "Sign In…"))
        focus("Zarnova Settings")
        app.type_into(settings.find(None, "Email"), email)
        app.press(settings.find(PUSH, "Email me a code"))
        app.type_into(settings.find(None, "Code"), store.code_for(email))
        app.press(settings.find(PUSH, "Verify"))
        settings.find(None, email, timeout=30)
        settings.find(None, "Free account")
        close(settings)

        step("setting the wallpaper from the tray panel downloads its original")
        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Library"))
        app.find(PUSH, re.compile(re.escape(title) + r", Owned"), timeout=40)
        focus("Zarnova")
        app.key("ctrl+shift+s")
        app.find(pyatspi.ROLE_LIST, "Recently Added")
        app.press(app.find(None, title))
        app.press(app.find(PUSH, "Set Wallpaper"))
        originals = os.path.join(app.home.name, "data", "Zarnova", "Wallpapers")
        wait_for("the original on disk", lambda: os.path.isdir(originals) and os.listdir(originals), timeout=60)
        app.find(PUSH, "Set Wallpaper", timeout=60)
        app.key("Escape")

        step("the Storage tab shows what the originals take")
        focus("Zarnova")
        app.key("ctrl+comma")
        app.press(settings.find(pyatspi.ROLE_PAGE_TAB, "Storage"))
        before = wait_for("a size other than zero", lambda: size_shown(settings) not in (None, "Zero KB") and size_shown(settings))
        step("originals take " + before)
        if not re.fullmatch(r"[0-9.]+ (KB|MB|GB)|[0-9]+ bytes?", before):
            raise Failure("size not in the file style: %r" % before)

        step("Remove Downloaded Originals: the size reads zero")
        remove = settings.find(PUSH, "Remove Downloaded Originals")
        app.press(remove)
        wait_for("the size to read zero", lambda: size_shown(settings) == "Zero KB", timeout=20)
        # Qt 6.4 does not tell assistive tools that a Quick control is disabled: the view's own test
        # covers the disabled button.

        step("Launch at login writes the autostart entry, and removes it again")
        entry = os.path.join(app.home.name, "config", "autostart", "com.quenby.zarnova.desktop")
        app.press(settings.find(pyatspi.ROLE_PAGE_TAB, "General"))
        toggle = settings.find(None, "Launch at login")
        app.press(toggle)
        wait_for("the autostart entry", lambda: os.path.exists(entry), timeout=10)
        with open(entry, encoding="utf-8") as f:
            text = f.read()
        if not re.search(r"^Exec=.*zarnova.* --background$", text, re.M):
            raise Failure("the entry does not start the app in the background:\n" + text)
        app.press(toggle)
        wait_for("the entry to go", lambda: not os.path.exists(entry), timeout=10)

        step("the default scope chosen in the settings shows in the tray panel's picker")
        app.press(settings.find(pyatspi.ROLE_PAGE_TAB, "Wallpaper"))
        settings.find(None, "Default scope")
        app.press(settings.find(SCOPE_OPTION, "All Spaces"))
        wait_for("allSpaces stored", lambda: "zn.defaultScope=allSpaces" in stored_defaults(app.home.name), timeout=10)
        close(settings)
        focus("Zarnova")
        app.key("ctrl+shift+s")
        app.find(pyatspi.ROLE_LIST, "Recently Added")
        choice = app.find(SCOPE_OPTION, "All Spaces")
        wait_for("All Spaces chosen in the panel", lambda: choice.getState().contains(pyatspi.STATE_CHECKED), timeout=10)
        app.key("Escape")

        step("Sign Out from the Account tab")
        focus("Zarnova")
        app.key("ctrl+comma")
        app.press(settings.find(pyatspi.ROLE_PAGE_TAB, "Account"))
        settings.find(None, email)
        app.press(settings.find(PUSH, "Sign Out"))
        settings.find(None, "You're not signed in.", timeout=30)
        settings.find(PUSH, "Sign In…")
        app.absent(None, "Account, " + email, timeout=30)
        step("no code or token in the app's log")
        app.assert_no_secrets_logged(store)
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
