"""The app native on Wayland under headless sway (run by run-on-sway.sh, the first output scaled):
its main window shows and fits the space sway gives it, its tray icon registers with sway's bar, a
second start hands over with its launcher's activation token and the running window comes back into
view, and the tray panel's Set Wallpaper changes sway's background.
Usage: app_on_sway.py APP STORE"""

import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.request

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "e2e"))

import pyatspi  # noqa: E402

from activation_token import request_token  # noqa: E402
from atspi_driver import App, Failure, LocalStore, wait_for  # noqa: E402

BACKGROUND = (0x20, 0x30, 0x40)
PUSH = pyatspi.ROLE_PUSH_BUTTON


def step(text):
    print("wayland:", text, flush=True)


def centre_of(image):
    text = subprocess.run(["convert", image, "-gravity", "center", "-crop", "1x1+0+0", "+repage", "-depth", "8",
                           "-format", "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:"],
                          capture_output=True, text=True, check=True).stdout
    return tuple(int(value) for value in text.split())


def centre(output):
    """The colour at the centre of one sway output, read by grim."""
    shot = os.path.join(os.environ["ZN_PRIVATE_SESSION"], "shot-%s.png" % output)
    subprocess.run(["grim", "-o", output, shot], check=True)
    return centre_of(shot)


def near(colour, other, tolerance=16):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, other))


def bus(*arguments):
    return subprocess.run(["dbus-send", "--session", "--print-reply"] + list(arguments),
                          capture_output=True, text=True).stdout


def registered_tray_items():
    reply = bus("--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems")
    return re.findall(r'string "([^"]+)"', reply)


def sway_views():
    """Every window sway manages, tiled or floating."""
    def views(node):
        children = node.get("nodes", []) + node.get("floating_nodes", [])
        return ([node] if node.get("app_id") else []) + [view for child in children for view in views(child)]
    return views(json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True, text=True, check=True).stdout))


def http(method, url, body=None, headers=None):
    request = urllib.request.Request(url, method=method, data=json.dumps(body).encode() if body is not None else None,
                                     headers=dict({"Content-Type": "application/json"}, **(headers or {})))
    with urllib.request.urlopen(request, timeout=10) as reply:
        text = reply.read()
        return json.loads(text) if text and reply.headers.get_content_type() == "application/json" else None


def buy_signed_in(store, email):
    """Signs in by e-mailed code and buys the newest wallpaper; the session and the title."""
    key = store.env["ZN_SUPABASE_ANON_KEY"]
    auth = store.backend.rstrip("/") + "/auth/v1/"
    http("POST", auth + "otp", {"email": email, "create_user": True}, {"apikey": key})
    session = http("POST", auth + "verify", {"email": email, "token": store.code_for(email), "type": "email"},
                   {"apikey": key})
    rows = http("GET", store.backend.rstrip("/") + "/rest/v1/wallpapers?select=id,title&is_published=eq.true"
                "&order=created_at.desc&limit=1", headers={"apikey": key, "Authorization": "Bearer " + key})
    site = store.env["ZN_SITE_URL"].rstrip("/")
    page = http("POST", site + "/api/checkout", {"items": [{"kind": "wallpaper", "id": rows[0]["id"]}]},
                {"Authorization": "Bearer " + session["access_token"]})
    urllib.request.urlopen(urllib.request.Request(page["url"] + "/pay", method="POST", data=b""), timeout=10).read()
    return session, rows[0]["title"]


def stored_session(store, session):
    """The session where the app keeps it when the session bus has no Secret Service: signed in
    without typing, which sway offers a test no way to do."""
    stored = dict(session, expires_at=session.get("expires_at", int(time.time()) + int(session["expires_in"])))
    return {"data/Zarnova/sb-%s-auth-token.json" % store.env["ZN_SUPABASE_REF"]: json.dumps(stored)}


def main(app_executable, store_executable):
    os.environ["QT_QPA_PLATFORM"] = "wayland"
    data = tempfile.TemporaryDirectory(prefix="zn-wayland-store-")
    store = LocalStore(store_executable, data.name)
    app = None
    try:
        session, title = buy_signed_in(store, "wayland@example.com")

        step("the main window shows on Wayland")
        app = App(app_executable, store.env, files=stored_session(store, session))
        app.find(pyatspi.ROLE_FRAME, "Zarnova", timeout=30)
        wait_for("the window on HEADLESS-1", lambda: not near(centre("HEADLESS-1"), BACKGROUND))

        step("nothing of the window is cut: it fits the space sway gives it")
        frame = app.find(pyatspi.ROLE_FRAME, "Zarnova")
        _, _, width, height = frame.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        given = [view["window_rect"] for view in sway_views() if view.get("name") == "Zarnova"][0]
        if width > given["width"] or height > given["height"]:
            raise Failure("the window is %dx%d but sway shows %dx%d of it" % (width, height, given["width"], given["height"]))

        step("the tray icon registers with sway's bar")
        items = wait_for("a registered tray item", registered_tray_items)

        step("a second start hands over with its activation token; the window comes back")
        subprocess.run(["swaymsg", "workspace", "elsewhere"], check=True, capture_output=True)
        wait_for("HEADLESS-1 without the window", lambda: near(centre("HEADLESS-1"), BACKGROUND))
        token = request_token()
        if not token:
            raise Failure("sway offers no xdg-activation token")
        environment = dict(os.environ, **store.env, XDG_ACTIVATION_TOKEN=token, HOME=app.home.name,
                           XDG_DATA_HOME=os.path.join(app.home.name, "data"),
                           XDG_CONFIG_HOME=os.path.join(app.home.name, "config"),
                           XDG_CACHE_HOME=os.path.join(app.home.name, "cache"))
        second = subprocess.run([app_executable], env=environment, timeout=30,
                                capture_output=True, text=True)
        if second.returncode != 0:
            raise Failure("the second start exited %d: %s" % (second.returncode, second.stderr[-500:]))
        wait_for("the window back on HEADLESS-1", lambda: not near(centre("HEADLESS-1"), BACKGROUND))
        if app.process.poll() is not None:
            raise Failure("the running app exited")

        step("the tray panel's Set Wallpaper changes the background of every output")
        app.press(app.find(pyatspi.ROLE_LIST_ITEM, "Library"))
        app.find(PUSH, re.compile(re.escape(title) + r", Owned"), timeout=40)
        bus("--dest=" + items[0].split("/")[0], "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate",
            "int32:0", "int32:0")
        # The panel is the window without the main window's menu bar.
        panel = wait_for("the tray panel", lambda: [frame for frame in app.nodes(pyatspi.ROLE_FRAME, "Zarnova")
                                                     if not app.nodes(pyatspi.ROLE_MENU_BAR, None, under=frame)] or None)[0]
        app.press(wait_for(title, lambda: (app.nodes(None, title, showing=False, under=panel) or [None])[0], timeout=40))
        app.press(wait_for("Set Wallpaper", lambda: (app.nodes(PUSH, "Set Wallpaper", showing=False, under=panel) or [None])[0]))
        originals = os.path.join(app.home.name, "data", "Zarnova", "Wallpapers")
        original = wait_for("the original on disk", lambda: [path for path in glob.glob(originals + "/**/*", recursive=True)
                                                              if re.search(r"\.(jpe?g|png)$", path, re.I)], timeout=60)[0]
        expected = centre_of(original)
        wait_for("HEADLESS-2 showing %s" % (expected,), lambda: near(centre("HEADLESS-2"), expected), timeout=60)
        step("done")
    finally:
        if app:
            app.stop()
        store.stop()


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except Failure as failure:
        print("FAIL:", failure, flush=True)
        sys.exit(1)
