#!/usr/bin/env bash
# tests/e2e/run.sh TEST APP STORE [OPTION...]: an end-to-end test (TEST.py beside this script) on its
# own Xvfb display and session bus. The bus starts none of the machine's services: a desktop's
# notification server would otherwise be started for the app's first notification, and hold it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s '-screen 0 1440x900x24 -noreset' \
    dbus-run-session --config-file="$here/../common/private-bus.conf" -- /usr/bin/python3 "$here/$1.py" "${@:2}"
