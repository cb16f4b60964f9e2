#!/usr/bin/env bash
# sway, headless with one or two outputs: zarnova-wallpaper, a native Wayland client here, sets
# each output's background through sway's IPC; grim reads every output back.
# Usage (inside run-in-private-session.sh): sway.sh ZARNOVA-WALLPAPER [OUTPUTS]
source "$(dirname "$0")/pixel-lib.sh"
count=${2:-2}
outputs=(HEADLESS-1 HEADLESS-2)
outputs=("${outputs[@]:0:$count}")
require sway swaymsg swaybg grim convert
unset DISPLAY XDG_CURRENT_DESKTOP
export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=$count WLR_RENDERER=pixman
export QT_QPA_PLATFORM=wayland

cat >"$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 800x600 position 0,0
output HEADLESS-2 resolution 640x480 position 800,0
CONF
# sway refuses to run as root (CI's user): then it runs as nobody, in a runtime folder of its own,
# and the pictures and their links are made readable to it.
sway_runtime=$XDG_RUNTIME_DIR
as_sway=()
if [ "$(id -u)" -eq 0 ]; then
    require setpriv
    sway_runtime=$ZN_PRIVATE_SESSION/sway-runtime
    mkdir -m 700 "$sway_runtime"
    chown nobody: "$sway_runtime"
    chmod a+x "$ZN_PRIVATE_SESSION"
    as_sway=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$sway_runtime" XDG_RUNTIME_DIR="$sway_runtime")
fi
start sway "${as_sway[@]}" sway -c "$work/sway.conf"
sway_socket() { ls "$sway_runtime"/sway-ipc.*.sock; }
wayland_socket() { ls "$sway_runtime"/wayland-* | grep -v lock | head -1 | grep .; }
wait_until 20 sway_socket || skip "sway did not start: $(tail -3 "$work/sway.log")"
wait_until 20 wayland_socket || skip "sway opened no Wayland socket: $(tail -3 "$work/sway.log")"
export SWAYSOCK=$(sway_socket) WAYLAND_DISPLAY=$(wayland_socket)
wait_until 20 swaymsg -t get_outputs || skip "sway does not answer: $(tail -3 "$work/sway.log")"

first=$(picture first '#c83c5a')
second=$(picture second '#1eb43c')
run_tool 0 set "$first"
for output in "${outputs[@]}"; do expect_shown "this workspace on $output" '#c83c5a' output_centre $output; done
run_tool 0 set --all-spaces "$second"
for output in "${outputs[@]}"; do expect_shown "every workspace on $output" '#1eb43c' output_centre $output; done
run_tool 0 current
for output in "${outputs[@]}"; do
    [[ $tool_output == *"($output): $second"* ]] || fail "current does not name $second on $output"
done
