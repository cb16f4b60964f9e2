#!/usr/bin/env bash
# tests/e2e/run.sh TEST APP STORE [OPTION...]: an end-to-end test (TEST.py beside this script) on its
# own Xvfb display and session bus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s '-screen 0 1440x900x24 -noreset' \
    dbus-run-session -- /usr/bin/python3 "$here/$1.py" "${@:2}"
