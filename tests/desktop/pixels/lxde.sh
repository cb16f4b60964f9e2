#!/usr/bin/env bash
# pcmanfm draws LXDE's desktop: zarnova-wallpaper hands it the picture and reads its settings
# back; with the desktop gone, setting fails instead of claiming success.
# Usage (inside an X display and run-in-private-session.sh): lxde.sh ZARNOVA-WALLPAPER
source "$(dirname "$0")/pixel-lib.sh"
require pcmanfm xwininfo xprop import convert
export XDG_CURRENT_DESKTOP=LXDE QT_QPA_PLATFORM=xcb

# As LXDE's session starts it.
start pcmanfm pcmanfm --desktop --profile=LXDE
wait_until 20 x11_desktop_window || skip "pcmanfm did not start its desktop: $(tail -3 "$work/pcmanfm.log")"

set_both
run_tool 0 current
[[ $tool_output == *"$second"* ]] || fail "current does not name $second"

no_success_without_desktop
