#!/usr/bin/env bash
# pcmanfm-qt draws LXQt's desktop: zarnova-wallpaper hands it the picture and reads its settings
# back; with the desktop gone, setting fails instead of claiming success.
# Usage (inside an X display and run-in-private-session.sh): lxqt.sh ZARNOVA-WALLPAPER
source "$(dirname "$0")/pixel-lib.sh"
require pcmanfm-qt xwininfo xprop import convert
export XDG_CURRENT_DESKTOP=LXQt QT_QPA_PLATFORM=xcb

# As LXQt's session starts it.
start pcmanfm-qt pcmanfm-qt --desktop --profile=lxqt
wait_until 20 x11_desktop_window || skip "pcmanfm-qt did not start its desktop: $(tail -3 "$work/pcmanfm-qt.log")"

set_both
run_tool 0 current
[[ $tool_output == *"$second"* ]] || fail "current does not name $second"

no_success_without_desktop
