#!/usr/bin/env bash
# run-on-sway.sh SCALE SCRIPT ARGS...: runs a Python test against headless sway, in a private
# session of its own (run-in-private-session.sh) with the accessibility bus, two outputs and sway's
# bar as the tray host. The first output has 1440x900 logical pixels at any SCALE, as a HiDPI
# screen of SCALE times the pixels would. sway refuses to run as root, so as root the
# whole session runs as nobody. Exits 77 (skipped) when sway cannot start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: setpriv is not installed"; exit 77; }
    for file in "${@:2}"; do
        [ -e "$file" ] || continue
        setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$file" ||
            { echo "SKIP: nobody cannot read $file (sway does not run as root)"; exit 77; }
    done
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups env -u HOME "$0" "$@"
fi
if [ -z "${ZN_PRIVATE_SESSION:-}" ]; then
    export HOME=/nonexistent
    exec "$here/../run-in-private-session.sh" "$0" "$@"
fi
for p in sway swaybar grim swaymsg; do
    command -v $p >/dev/null || { echo "SKIP: $p is not installed (scripts/setup.sh installs it)"; exit 77; }
done
scale=$1; shift
width=$(awk "BEGIN { print int(1440 * $scale) }")
height=$(awk "BEGIN { print int(900 * $scale) }")
unset DISPLAY XDG_CURRENT_DESKTOP
export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=2 WLR_RENDERER=pixman
config=$ZN_PRIVATE_SESSION/sway.conf
cat >"$config" <<CONF
output HEADLESS-1 resolution ${width}x${height} position 0,0 scale $scale bg #203040 solid_color
output HEADLESS-2 resolution 800x600 position 2000,0 bg #203040 solid_color
focus_on_window_activation focus
bar {
    position top
    status_command true
    tray_output *
}
CONF
sway -c "$config" >"$ZN_PRIVATE_SESSION/sway.log" 2>&1 &
sway_pid=$!
trap 'kill $sway_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1 && break
    sleep 0.2
done
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null) || { echo "SKIP: sway did not start: $(tail -3 "$ZN_PRIVATE_SESSION/sway.log")"; exit 77; }
export SWAYSOCK WAYLAND_DISPLAY=$(cd "$XDG_RUNTIME_DIR" && ls wayland-* | grep -v lock | head -1)
/usr/libexec/at-spi-bus-launcher --launch-immediately &
# The app's log goes to the working folder, which must be the session's own (writable as nobody).
cd "$ZN_PRIVATE_SESSION"
status=0
/usr/bin/python3 "$@" || status=$?
[ $status -eq 0 ] || tail -n 40 ./*-app.log "$ZN_PRIVATE_SESSION/sway.log" 2>/dev/null || true
exit $status
