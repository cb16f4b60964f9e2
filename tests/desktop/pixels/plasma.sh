#!/usr/bin/env bash
# plasmashell (KDE Plasma 5) draws the picture zarnova-wallpaper hands it through its scripting
# interface on the session bus.
# Usage (inside an X display and run-in-private-session.sh): plasma.sh ZARNOVA-WALLPAPER
source "$(dirname "$0")/pixel-lib.sh"
require plasmashell dbus-send xwininfo xprop import convert
activity_manager=/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd
[ -x "$activity_manager" ] || skip "kactivitymanagerd is not installed (scripts/setup.sh installs it)"
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 QT_QPA_PLATFORM=xcb

# plasmashell loads no shell without the activity manager, which a Plasma session starts first.
start kactivitymanagerd "$activity_manager"
start plasmashell plasmashell
plasma_on_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.kde.plasmashell | grep -q true
}
wait_until 60 plasma_on_bus || skip "plasmashell did not start: $(tail -3 "$work/plasmashell.log")"
wait_until 30 x11_desktop_window || skip "plasmashell showed no desktop: $(tail -3 "$work/plasmashell.log")"

first=$(picture first '#c83c5a')
second=$(picture second '#1eb43c')
run_tool 0 set "$first"
expect_shown "this activity" '#c83c5a'
run_tool 0 set --all-spaces "$second"
expect_shown "every workspace" '#1eb43c'
run_tool 0 current
[[ $tool_output == *"$second"* ]] || fail "current does not name $second"
