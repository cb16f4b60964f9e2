#!/usr/bin/env bash
# The real app on a private session bus in a sandbox home: one instance at a time, later starts
# hand their links over, and xdg-open reaches the running app through the user's registration.
# Usage: links_session_test.sh <zarnova executable> <source root>  (run it under dbus-run-session)
set -euo pipefail
app=$1
root=$2

source "$(dirname "$0")/session_sandbox.sh"
# xdg-open only hands scheme links to desktop entries when it believes a display exists.
export DISPLAY=${DISPLAY:-:99}

log_count() { grep -c -F "$2" "$1" 2>/dev/null || true; }
logged_times() { [ "$(log_count "$1" "$2")" -eq "$3" ]; }
# Starts of the app in this sandbox (other tests may run the same executable meanwhile).
instances() {
  local n=0 p
  for p in $(pgrep -f "^$app" || true); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "HOME=$home" && n=$((n + 1))
  done
  echo "$n"
}

"$root/scripts/register-links.sh" "$app"
desktop-file-validate "$XDG_DATA_HOME/applications/com.quenby.zarnova.devel.desktop" || fail "invalid desktop entry"
[ "$(xdg-mime query default x-scheme-handler/zarnova)" = com.quenby.zarnova.devel.desktop ] || fail "scheme not registered"

# A start with a link and a plain start racing each other: one instance, both requests served.
"$app" "zarnova://checkout/success" >"$home/a.log" 2>&1 & a=$!; pids+=("$a")
"$app" >"$home/b.log" 2>&1 & b=$!; pids+=("$b")
wait_for 20 owned || fail "nobody owns the bus name"
primary=$(owner)
[ "$primary" = "$a" ] || [ "$primary" = "$b" ] || fail "bus name owned by unknown pid $primary"
secondary=$a; [ "$primary" = "$a" ] && secondary=$b
wait_for 20 exited "$secondary" || fail "the second start did not exit"
wait "$secondary" || fail "the second start exited with an error"
alive "$primary" || fail "the first instance died"
primary_log=$home/a.log; [ "$primary" = "$b" ] && primary_log=$home/b.log
wait_for 20 grep -q -F "deep link: checkout" "$primary_log" || fail "the launch link was not handled"
echo "race: one instance ($primary), the launch link handled once"

# A later start with a link hands it over and exits.
"$app" "zarnova://elsewhere/path" >"$home/c.log" 2>&1 || fail "a start with a link failed"
wait_for 10 grep -q -F "deep link: elsewhere" "$primary_log" || fail "handed-over link not handled"

# xdg-open finds the registered entry; its Exec start hands the link over.
xdg-open "zarnova://checkout/success" || fail "xdg-open failed"
wait_for 10 logged_times "$primary_log" "deep link: checkout" 2 || fail "xdg-open did not reach the app"
[ "$(owner)" = "$primary" ] || fail "the instance changed"
[ "$(instances)" -eq 1 ] || fail "more than one instance is running"
echo "xdg-open: the link reached the running instance"

# The name goes with its owner: the next start becomes the instance.
kill "$primary"; wait "$primary" 2>/dev/null || true
"$app" >"$home/d.log" 2>&1 & d=$!; pids+=("$d")
wait_for 20 owned_by "$d" || fail "a start after the first quit did not become the instance"
echo "PASS"
