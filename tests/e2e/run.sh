#!/usr/bin/env bash
# tests/e2e/run.sh APP STORE: the end-to-end store test on its own Xvfb display and session bus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s '-screen 0 1440x900x24 -noreset' \
    dbus-run-session -- /usr/bin/python3 "$here/store_e2e.py" "$1" "$2"
