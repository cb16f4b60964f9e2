#!/usr/bin/env bash
# xfdesktop, with xfconfd started by D-Bus, draws the picture zarnova-wallpaper sets for this
# workspace and for all of them, and the one undo puts back.
# Usage (inside an X display and run-in-private-session.sh): xfce.sh ZARNOVA-WALLPAPER
source "$(dirname "$0")/pixel-lib.sh"
require xfdesktop xfconf-query xwininfo xprop import convert
export XDG_CURRENT_DESKTOP=XFCE QT_QPA_PLATFORM=xcb

start xfdesktop xfdesktop --disable-wm-check
wait_until 20 x11_desktop_window || skip "xfdesktop did not start: $(tail -3 "$work/xfdesktop.log")"

first=$(picture first '#c83c5a')
second=$(picture second '#1eb43c')
run_tool 0 set "$first"
expect_shown "this workspace" '#c83c5a'
run_tool 0 set --all-spaces "$second"
expect_shown "every workspace" '#1eb43c'
run_tool 0 undo
expect_shown "undo" '#c83c5a'
