#!/usr/bin/env bash
# caja draws MATE's desktop from the dconf settings zarnova-wallpaper writes through gsettings.
# Usage (inside an X display and run-in-private-session.sh): mate.sh ZARNOVA-WALLPAPER
source "$(dirname "$0")/pixel-lib.sh"
require caja gsettings xwininfo xprop import convert
export XDG_CURRENT_DESKTOP=MATE QT_QPA_PLATFORM=xcb

start caja caja --force-desktop --no-default-window
wait_until 20 x11_desktop_window || skip "caja did not start its desktop: $(tail -3 "$work/caja.log")"

set_both
run_tool 1 undo
expect_shown "after the refused undo" '#1eb43c'
