#!/usr/bin/env bash
# Both programs' command lines as a user meets them: help and version print and exit without
# any display, and an option the program does not know is named and refused with status 2.
# Usage: command_line_test.sh <zarnova executable> <zarnova-wallpaper executable> <version> <build number>
set -uo pipefail
app=$1
cli=$2
version=$3
build=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$app" --help 2>&1); status=$?
[ $status -eq 0 ] || fail "--help exited $status: $out"
grep -q '^Usage: zarnova ' <<<"$out" || fail "--help printed: $out"
grep -q -- '--version' <<<"$out" || fail "--help does not list --version"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$app" --version 2>&1); status=$?
[ $status -eq 0 ] || fail "--version exited $status: $out"
[ "$out" = "zarnova $version ($build)" ] || fail "--version printed: $out"

out=$(QT_QPA_PLATFORM=offscreen "$app" --no-such-option 2>&1); status=$?
[ $status -eq 2 ] || fail "an unknown option exited $status: $out"
grep -qF "Unknown option 'no-such-option'." <<<"$out" || fail "an unknown option printed: $out"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$cli" --version 2>&1); status=$?
[ $status -eq 0 ] || fail "zarnova-wallpaper --version exited $status: $out"
[ "$out" = "zarnova-wallpaper $version ($build)" ] || fail "zarnova-wallpaper --version printed: $out"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$cli" current --no-such-option 2>&1); status=$?
[ $status -eq 2 ] || fail "zarnova-wallpaper with an unknown option exited $status: $out"
grep -qF "Unknown option 'no-such-option'." <<<"$out" || fail "zarnova-wallpaper with an unknown option printed: $out"
echo "command lines: help, version and unknown options as expected"
