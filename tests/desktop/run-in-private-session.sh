#!/usr/bin/env bash
# run-in-private-session.sh PROGRAM [ARGS...]: runs a test the way a desktop session runs its
# programs, on a session bus of its own (dbus-run-session) where the desktops' settings services
# (dconf, xfconfd) start by D-Bus activation and keep their files in a sandbox, never the user's.
set -euo pipefail
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/config" "$sandbox/data" "$sandbox/cache"
mkdir -m 700 "$sandbox/runtime"
export HOME=$sandbox/home XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data \
    XDG_CACHE_HOME=$sandbox/cache XDG_RUNTIME_DIR=$sandbox/runtime
export GSETTINGS_BACKEND=dconf ZN_PRIVATE_SESSION=$sandbox
dbus-run-session -- "$@"
