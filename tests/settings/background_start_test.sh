#!/usr/bin/env bash
# Started at login with "--background": with a tray host the app shows only its tray icon; with
# none it opens the main window, as nothing else would bring it back.
# Usage: background_start_test.sh <zarnova executable>, on an X display and a private session bus.
set -euo pipefail
app=$1
if [ -z "${DISPLAY:-}" ]; then echo "SKIP: no X display"; exit 0; fi

home=$(mktemp -d)
cleanup() { kill "${app_pid:-}" "${tray_pid:-}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$home/app.log" 2>/dev/null || true; exit 1; }
visible_main_windows() { xdotool search --onlyvisible --name '^Zarnova$' 2>/dev/null | wc -l; }

start_app() {
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
    QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software "$app" --background >"$home/app.log" 2>&1 &
  app_pid=$!
}
stop_app() { kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=; }

# Without a tray host.
start_app
for _ in $(seq 1 60); do [ "$(visible_main_windows)" -gt 0 ] && break; sleep 0.25; done
[ "$(visible_main_windows)" -gt 0 ] || fail "no tray host, and the main window did not open"
echo "without a tray: the main window opened"
stop_app

# With one.
trayer --edge top --align right --widthtype pixel --width 120 --height 28 >/dev/null 2>&1 &
tray_pid=$!
sleep 0.5
panel=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {print $1; exit}')
[ -n "$panel" ] || fail "trayer did not start"
start_app
for _ in $(seq 1 60); do
  xwininfo -tree -id "$panel" | grep -q '("zarnova" "Zarnova")' && break
  sleep 0.25
done
xwininfo -tree -id "$panel" | grep -q '("zarnova" "Zarnova")' || fail "no tray icon embedded in the tray host"
# The icon is there; give a main window time to map, if one were coming.
sleep 1
[ "$(visible_main_windows)" -eq 0 ] || fail "the main window opened on a background start"
kill -0 "$app_pid" || fail "the app exited"
echo "with a tray: only the tray icon"
echo "PASS"
