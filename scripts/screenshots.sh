#!/usr/bin/env bash
# scripts/screenshots.sh [build-dir]: builds the app and takes the README's screenshots
# (docs/screenshots/) on a headless display against a freshly seeded local store.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/build.sh" "$build"
xvfb-run -a -s '-screen 0 1440x900x24 -noreset' dbus-run-session -- \
    /usr/bin/python3 "$root/scripts/screenshots.py" \
    "$build/src/app/zarnova" "$build/localstore/zn-localstore" "$root/docs/screenshots"
