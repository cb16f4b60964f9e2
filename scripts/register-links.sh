#!/usr/bin/env bash
# scripts/register-links.sh <zarnova executable>: makes this user's "zarnova://" links open the
# given executable (a desktop entry in $XDG_DATA_HOME/applications, made the scheme's default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "$1")
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
icons=${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/scalable/apps
mkdir -p "$apps" "$icons"
sed "s|@ZN_EXEC@|$exe|g" "$root/dist/com.quenby.zarnova.desktop.in" > "$apps/com.quenby.zarnova.desktop"
cp "$root/dist/com.quenby.zarnova.svg" "$icons/"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$apps" || true
xdg-mime default com.quenby.zarnova.desktop x-scheme-handler/zarnova
