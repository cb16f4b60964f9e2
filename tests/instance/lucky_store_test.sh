#!/usr/bin/env bash
# "I'm Feeling Lucky" from the desktop entry with no instance running, for a user who owns one
# wallpaper of the local store: the start reads the stored session, loads the catalog and the
# library, downloads that wallpaper's original and applies it, then exits. Without a display
# the apply itself fails, so no desktop picture of the test machine changes.
# Usage: with-store.sh --dev-controls -- dbus-run-session -- lucky_store_test.sh <zarnova executable>
set -euo pipefail
app=$1

source "$(dirname "$0")/session_sandbox.sh"
unset DISPLAY WAYLAND_DISPLAY

# Sign in by code, buy the newest wallpaper, and keep the session where the app's file storage
# reads it (no Secret Service on this bus). Prints the wallpaper's slug.
slug=$(python3 - "$home/data/Zarnova" <<'PY'
import json, os, sys, urllib.error, urllib.request
backend, site = os.environ["ZN_SUPABASE_URL"], os.environ["ZN_SITE_URL"]
key, ref = os.environ["ZN_SUPABASE_ANON_KEY"], os.environ["ZN_SUPABASE_REF"]
def call(method, url, body=None, headers={}):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, method=method,
                                     headers={"Content-Type": "application/json", **headers})
    with urllib.request.urlopen(request) as answer:
        text = answer.read()
        return json.loads(text) if text.strip().startswith((b"{", b"[")) else None
email = "lucky@example.com"
call("POST", backend + "/auth/v1/otp", {"email": email, "create_user": True}, {"apikey": key})
code = call("GET", site + "/__dev/outbox?email=" + email)[-1]["code"]
session = call("POST", backend + "/auth/v1/verify", {"email": email, "token": code, "type": "email"}, {"apikey": key})
newest = call("GET", backend + "/rest/v1/wallpapers?select=id,slug&is_published=eq.true&order=created_at.desc&limit=1",
              headers={"apikey": key})[0]
bearer = {"Authorization": "Bearer " + session["access_token"]}
try:
    page = call("POST", site + "/api/checkout", {"items": [{"kind": "wallpaper", "id": newest["id"]}]}, bearer)["url"]
    call("POST", page + "/pay")
except urllib.error.HTTPError as error:
    if error.code != 409:  # bought on an earlier run against the same store data
        raise
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
path = os.path.join(folder, "sb-%s-auth-token.json" % ref)
with open(os.open(path, os.O_WRONLY | os.O_CREAT, 0o600), "w") as stored:
    json.dump(session, stored)
print(newest["slug"])
PY
) || fail "could not prepare the signed-in user"

timeout 90 "$app" --action lucky >"$home/lucky.log" 2>&1 || fail "--action lucky exited with $?"
grep -q -F "desktop action lucky: " "$home/lucky.log" || fail "the action did not end"
grep -q -E "desktop action lucky: (Sign in|No wallpapers|Download failed)" "$home/lucky.log" \
  && fail "the lucky pick did not reach the owned wallpaper"
ls "$home/data/Zarnova/Wallpapers/$slug"/* >/dev/null 2>&1 || fail "the original of $slug was not downloaded"
echo "PASS: $(grep -F "desktop action lucky: " "$home/lucky.log" | sed 's/.*desktop action lucky: //')"
