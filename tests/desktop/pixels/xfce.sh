#!/usr/bin/env bash
# xfdesktop, with xfconfd started by D-Bus, draws the picture zarnova-wallpaper sets for this
# workspace and for all of them, and the one undo puts back.
# Usage (inside an X display and run-in-private-session.sh): xfce.sh ZARNOVA-WALLPAPER
source "$(dirname "$0")/pixel-lib.sh"
require xfdesktop xfconf-query xwininfo xprop import convert
export XDG_CURRENT_DESKTOP=XFCE QT_QPA_PLATFORM=xcb

start xfdesktop xfdesktop --disable-wm-check
wait_until 20 x11_desktop_window || skip "xfdesktop did not start: $(tail -3 "$work/xfdesktop.log")"

set_both
run_tool 0 undo
expect_shown "undo" '#c83c5a'
