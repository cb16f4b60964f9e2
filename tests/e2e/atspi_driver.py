"""Drives the real app through the accessibility tree, as a person would: finds controls by role
and name, presses them through their actions, types with the keyboard. Also starts the local
store and the app in a throw-away home."""

import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.request

import pyatspi


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=20.0, interval=0.2):
    """Polls `probe` until it answers something true; the app's tree updates asynchronously."""
    deadline = time.monotonic() + timeout
    while True:
        answer = probe()
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def picture_shows(node):
    """Whether the top third of a node shows a picture rather than the placeholder or its shimmer,
    which are flat and grey: the colour (mean chroma) or the spread of lightness there on the screen."""
    x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    region = "%dx%d+%d+%d" % (width - 40, height // 3, x + 20, y + 20)
    out = subprocess.run(["import", "-window", "root", "-crop", region, "+repage", "-colorspace", "HCL",
                          "-format", "%[fx:mean.g] %[fx:standard_deviation.b]", "info:"],
                         capture_output=True, text=True, check=True).stdout.split()
    chroma, spread = (float(value) for value in out) if len(out) == 2 else (0.0, 0.0)
    return chroma > 0.1 or spread > 0.06


class LocalStore:
    """The local store on a free port with its test controls."""

    def __init__(self, executable, data_dir, arguments=()):
        """`arguments` go to the store as well, e.g. the size of the catalog it seeds."""
        self.process = subprocess.Popen(
            [executable, "--port", "0", "--dev-controls", "--data", data_dir, *arguments],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.env = {}
        for line in self.process.stdout:
            match = re.match(r"^(ZN_[A-Z_]+)=(.*)$", line.strip())
            if match:
                self.env[match.group(1)] = match.group(2)
            if line.startswith("data folder:"):
                break
        if "ZN_SITE_URL" not in self.env:
            raise Failure("the local store did not start")
        self.backend = self.env.get("ZN_BACKEND_URL") or self.env.get("ZN_SUPABASE_URL")

    def control(self, path):
        base = self.env["ZN_SITE_URL"].rstrip("/")
        with urllib.request.urlopen(base + "/__dev/" + path, timeout=10) as reply:
            return json.loads(reply.read() or b"null")

    def code_for(self, email):
        mails = wait_for("the sign-in e-mail", lambda: self.control("outbox?email=" + email))
        return mails[-1]["code"]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class ScreenReader:
    """A listener for the events a screen reader registers for, for as long as it runs
    (screen_reader.py beside this file)."""

    def __init__(self):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screen_reader.py")
        self.process = subprocess.Popen(["/usr/bin/python3", script], stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "screen reader: listening":
            raise Failure("the screen reader did not start")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class App:
    """The app under test in its own home, with accessibility always on."""

    def __init__(self, executable, store_env, files=None, output=None):
        """`files` maps paths inside the app's home to the text they start with; `output`, when
        given, receives what the app logs instead of the log file."""
        self.home = tempfile.TemporaryDirectory(prefix="zn-e2e-home-")
        for relative, text in (files or {}).items():
            path = os.path.join(self.home.name, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        env = dict(os.environ)
        env.update(store_env)
        env.update({
            "HOME": self.home.name,
            "XDG_DATA_HOME": os.path.join(self.home.name, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home.name, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home.name, "cache"),
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QUICK_BACKEND": "software",
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            "QTWEBENGINE_CHROMIUM_FLAGS": "--force-renderer-accessibility",
        })
        # Every line the app logs, kept beside the test's output and scanned for secrets at the end.
        env["QT_FORCE_STDERR_LOGGING"] = "1"
        self.log_path = None
        self.log = output
        if output is None:
            self.log_path = os.path.abspath(os.path.basename(sys.argv[0]).replace(".py", "-app.log"))
            self.log = open(self.log_path, "w", encoding="utf-8")
        self.started = time.monotonic()
        self.process = subprocess.Popen([executable], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.root = wait_for("the app in the accessibility tree", self._find_app, timeout=30)

    def _find_app(self):
        return (self._apps() or [None])[0]

    @staticmethod
    def _apps():
        """The app and, while a checkout sheet shows, its checkout helper: both go by the app's name."""
        desktop = pyatspi.Registry.getDesktop(0)
        children = (desktop.getChildAtIndex(i) for i in range(desktop.childCount))
        return [child for child in children if child is not None and child.name == "Zarnova"]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.log_path:
            self.log.close()

    def assert_no_secrets_logged(self, store):
        """Stops the app, then fails when its log holds the e-mailed codes, the stored session's
        tokens or anything shaped like a JWT (tests/security/scan-logs.sh)."""
        self.stop()
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as outbox:
            json.dump(store.control("outbox"), outbox)
        sources = ["--secrets-from", outbox.name]
        # The stored session, when the app kept it in a file (no Secret Service on the test bus).
        for path in glob.glob(os.path.join(self.home.name, "data", "Zarnova", "*.json")):
            with open(path, encoding="utf-8", errors="replace") as f:
                if "refresh_token" in f.read():
                    sources += ["--secrets-from", path]
        scanner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "security", "scan-logs.sh")
        scan = subprocess.run([scanner] + sources + [self.log_path], capture_output=True, text=True)
        os.unlink(outbox.name)
        if scan.returncode != 0:
            raise Failure("the app logged a secret:\n" + scan.stdout + scan.stderr)

    # The tree

    def assert_running(self):
        """Fails at once when the app has ended, instead of waiting out a search."""
        code = self.process.poll()
        if code is not None:
            raise Failure("the app ended with %s" % (
                "signal %d" % -code if code < 0 else "exit code %d" % code))

    def nodes(self, role=None, name=None, showing=True, under=None):
        """Every node of the app and its checkout helper (or of the subtree `under`) with that role
        (a pyatspi constant) and name (text or regex)."""
        self.assert_running()
        found = []

        def visit(node, depth):
            if node is None or depth > 60:
                return
            try:
                states = node.getState()
                if showing and not states.contains(pyatspi.STATE_SHOWING) and node.getRole() != pyatspi.ROLE_APPLICATION:
                    return
                matches_role = role is None or node.getRole() == role
                matches_name = name is None or (
                    re.fullmatch(name, node.name) if isinstance(name, re.Pattern) else node.name == name)
                if matches_role and matches_name:
                    found.append(node)
                for i in range(node.childCount):
                    visit(node.getChildAtIndex(i), depth + 1)
            except Exception:
                return

        for root in [under] if under else self._apps():
            visit(root, 0)
        return found

    def find(self, role, name, timeout=20.0, showing=True):
        """The first such node; `showing` False also finds those scrolled out of sight."""
        return wait_for("%s %r" % (pyatspi.Role(role) if role is not None else "node", name),
                        lambda: (self.nodes(role, name, showing) or [None])[0], timeout=timeout)

    def absent(self, role, name, timeout=20.0):
        wait_for("%r to go" % (name,), lambda: not self.nodes(role, name), timeout=timeout)

    # Acting

    def press(self, node):
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i).lower() in ("press", "click", "activate", "toggle"):
                action.doAction(i)
                return
        names = [action.getName(i) for i in range(action.nActions)]
        raise Failure("%r offers no press action (it offers %r)" % (node.name, names))

    def click_on_page(self, node, window_title):
        """Clicks a button of web content as a mouse user does. Such a button offers no press action
        in the tree, and its extents are the page's own: the page is offset by where its view sits,
        which fills the bottom of its window (below the window's header) to its full width."""
        page = node
        while page.getRole() != pyatspi.ROLE_DOCUMENT_WEB:
            page = page.parent
        _, _, page_width, page_height = page.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        window = self.find(pyatspi.ROLE_FRAME, window_title)
        window_x, window_y, window_width, window_height = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x += window_x + window_width - page_width
        y += window_y + window_height - page_height
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"], check=True)

    def type_into(self, node, text):
        """Text fields take no text through the tree in Qt 6.4: focus the field, then type."""
        node.queryComponent().grabFocus()
        wait_for("focus on %r" % node.name, lambda: node.getState().contains(pyatspi.STATE_FOCUSED), timeout=5)
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], check=True)
