#!/usr/bin/env bash
# The app's command line as a user meets it: help and version print and exit without any
# display, and an option the app does not know is named and refused with status 2.
# Usage: command_line_test.sh <zarnova executable> <version> <build number>
set -uo pipefail
app=$1
version=$2
build=$3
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
echo "command line: help, version and unknown options as expected"
