# Sourced by the pixel tests: each starts the real program that draws a desktop inside the private
# session of run-in-private-session.sh, sets pictures with zarnova-wallpaper and reads the screen
# back. A program that cannot start makes the test report itself skipped (exit 77), never passed.
set -euo pipefail

tool=$1
work=$ZN_PRIVATE_SESSION/pixels
mkdir -p "$work"
pids=()
# The programs this test started, then those the private bus started for them (desktop services
# that would otherwise outlive the test, holding its output open).
bus_clients() {
    local name
    for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames 2>/dev/null |
                  sed -n 's/^ *string ":\(.*\)"$/:\1/p'); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | sed -n 's/^ *uint32 //p'
    done | sort -u
}
stop_all() {
    for p in "${pids[@]}" $(bus_clients); do
        [ "$p" != $$ ] && kill "$p" 2>/dev/null || true
    done
}
trap stop_all EXIT

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -f "$work/shot.png" ] && cp "$work/shot.png" "${ZN_PIXELS_FAILURE:-/dev/null}" 2>/dev/null; exit 1; }
require() { for p in "$@"; do command -v "$p" >/dev/null || skip "$p is not installed (scripts/setup.sh installs it)"; done; }

# start NAME COMMAND...: runs a desktop program in the background, its output in $work/NAME.log.
start() {
    local name=$1; shift
    "$@" >"$work/$name.log" 2>&1 &
    pids+=($!)
}

# A solid picture of one colour, as a file name with a space and non-ASCII letters in it.
picture() { # picture NAME COLOUR → prints the path
    local file="$work/$1 Café.png"
    convert -size 480x270 "xc:$2" "$file"
    echo "$file"
}

# wait_until SECONDS COMMAND...: polls a readiness condition; false when it never holds.
wait_until() {
    local limit=$1; shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.2
    done
}

# A window of the X display that says it is the desktop.
x11_desktop_window() {
    for w in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DESKTOP && return 0
    done
    return 1
}

# The colour at the centre of the X screen, as "r,g,b".
x11_centre() {
    import -window root "$work/shot.png"
    convert "$work/shot.png" -gravity center -crop 1x1+0+0 +repage -depth 8 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# The colour at the centre of one sway output, as "r,g,b".
output_centre() {
    grim -o "$1" "$work/shot.png"
    convert "$work/shot.png" -gravity center -crop 1x1+0+0 +repage -depth 8 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

close_to() { # close_to "r,g,b" COLOUR: within a small distance per channel
    local want
    want=$(convert xc:"$2" -depth 8 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
    local IFS=,
    read -r r g b <<<"$1"
    read -r R G B <<<"$want"
    [ $(( (r-R)*(r-R) < 144 && (g-G)*(g-G) < 144 && (b-B)*(b-B) < 144 )) -eq 1 ]
}

shows() { # shows COLOUR [CENTRE-COMMAND...]: the centre shows the colour
    local colour=$1; shift
    close_to "$("${@:-x11_centre}")" "$colour"
}

# expect_shown WHAT COLOUR [CENTRE-COMMAND...]: the screen comes to show the colour at its centre
# once the desktop program has redrawn.
expect_shown() {
    local what=$1 colour=$2; shift 2
    wait_until 15 shows "$colour" "$@" || fail "$what: the centre shows $("${@:-x11_centre}"), not $colour"
    echo "ok: $what shows $colour"
}

# run_tool EXPECTED-EXIT ARGS...: zarnova-wallpaper, its output in $tool_output.
run_tool() {
    local expected=$1; shift
    local status=0
    tool_output=$("$tool" "$@" 2>&1) || status=$?
    echo "zarnova-wallpaper $*: exit $status: $tool_output"
    [ "$status" -eq "$expected" ] || fail "zarnova-wallpaper $* exited $status, not $expected"
}

# set_both: a first picture for this workspace, then a second for every workspace, each seen on
# the screen; their paths stay in $first and $second.
set_both() {
    first=$(picture first '#c83c5a')
    second=$(picture second '#1eb43c')
    run_tool 0 set "$first"
    expect_shown "this workspace" '#c83c5a'
    run_tool 0 set --all-spaces "$second"
    expect_shown "every workspace" '#1eb43c'
}

# no_success_without_desktop: with the program started first gone, setting fails instead of
# claiming success.
no_success_without_desktop() {
    kill "${pids[0]}"; wait "${pids[0]}" 2>/dev/null || true
    run_tool 1 set "$first"
    [[ $tool_output == *"Set for"* ]] && fail "reported a success with no desktop running"
    echo "ok: no success without a desktop"
}
