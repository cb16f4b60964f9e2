#!/usr/bin/env bash
# The desktop entry's quick actions with the real app on a private session bus in a sandbox home:
# with no instance running a start runs the action without a window and exits; with one
# running, the start hands the action over and the running instance runs it. Either way the
# outcome goes out as a notification.
# Usage: actions_session_test.sh <zarnova executable>  (run it under dbus-run-session)
set -euo pipefail
app=$1

source "$(dirname "$0")/session_sandbox.sh"
# Nothing answers here: the catalog fails fast instead of waiting on the network.
export ZN_SUPABASE_URL=http://127.0.0.1:9 ZN_SITE_URL=http://127.0.0.1:9

notified() { grep -q -F "$1" "$home/notifications.log"; }

# Every notification the app sends, whether or not a server shows it.
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  >"$home/notifications.log" 2>&1 & pids+=("$!")
sleep 0.5

# No instance: the action runs in a start of its own, which opens no window and exits.
timeout 60 "$app" --action previous >"$home/previous.log" 2>&1 || fail "--action previous exited with $?"
grep -q -F "desktop action previous: Couldn't undo: " "$home/previous.log" || fail "the undo did not run"
wait_for 5 notified "Set Previous Wallpaper" || fail "no notification for the undo"
[ -z "$(owner)" ] || fail "the action's start still holds the bus name"
echo "alone: the undo ran and the start exited"

# Signed out, the lucky pick has nothing to pick from and says how to get something.
timeout 60 "$app" --action lucky >"$home/lucky.log" 2>&1 || fail "--action lucky exited with $?"
grep -q -F "desktop action lucky: Sign in from the main window to set your wallpapers." "$home/lucky.log" \
  || fail "the lucky pick did not ask to sign in"
wait_for 5 notified "I’m Feeling Lucky" || fail "no notification for the lucky pick"

# An action the entry does not declare is refused before anything starts.
status=0; "$app" --action shuffle-everything >"$home/unknown.log" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "an unknown action exited with $status"
grep -q -F 'no action named "shuffle-everything"' "$home/unknown.log" || fail "the unknown action was not named"

# A running instance gets the action through org.freedesktop.Application.ActivateAction.
"$app" >"$home/primary.log" 2>&1 & primary=$!; pids+=("$primary")
wait_for 30 owned_by "$primary" || fail "the app did not take the bus name"
timeout 30 "$app" --action previous >"$home/handover.log" 2>&1 || fail "the hand-over exited with $?"
grep -q -F "desktop action" "$home/handover.log" && fail "the handing-over start ran the action itself"
wait_for 10 grep -q -F "desktop action previous: Couldn't undo: " "$home/primary.log" \
  || fail "the running instance did not run the handed-over action"
kill -0 "$primary" 2>/dev/null || fail "the running instance quit"
[ "$(owner)" = "$primary" ] || fail "the instance changed"
echo "running: the instance ran the handed-over action"

# A running instance refuses an undeclared action over the bus, so a caller learns of it.
gdbus call --session -d com.quenby.zarnova -o /com/quenby/zarnova \
  -m org.freedesktop.Application.ActivateAction shuffle-everything '[]' '{}' >"$home/bus.log" 2>&1 \
  && fail "ActivateAction accepted an undeclared action"
grep -q -F "InvalidArgs" "$home/bus.log" || fail "unexpected answer: $(cat "$home/bus.log")"
echo "PASS"
