#!/usr/bin/env bash
# scripts/register-links.sh <zarnova executable>: makes this user's "zarnova://" links open the
# given executable, a build tree's, through a desktop entry of its own name in
# $XDG_DATA_HOME/applications, made the scheme's default. Its own name keeps it from hiding the
# installed app's entry (com.quenby.zarnova.desktop) and the icon beside it.
# scripts/register-links.sh --remove: takes that registration away again, so links go to the
# installed app (or nowhere); also what earlier versions of this script wrote.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
id=com.quenby.zarnova.devel
data=${XDG_DATA_HOME:-$HOME/.local/share}
apps=$data/applications
config=${XDG_CONFIG_HOME:-$HOME/.config}

# Earlier versions wrote the build's entry under the installed entry's name (with the build's
# absolute path in Exec) and copied the icon over the installed one.
remove_earlier_registration() {
  local entry=$apps/com.quenby.zarnova.desktop
  if [ -f "$entry" ] && grep -q '^Exec=/' "$entry"; then
    rm -f "$entry" "$data/icons/hicolor/scalable/apps/com.quenby.zarnova.svg"
  fi
}

refresh() {
  if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$apps" || true; fi
}

if [ "${1:-}" = --remove ]; then
  rm -f "$apps/$id.desktop"
  remove_earlier_registration
  # The scheme's default, where xdg-mime writes it.
  for list in "$config/mimeapps.list" "$apps/mimeapps.list"; do
    if [ -f "$list" ]; then sed -i "/^x-scheme-handler\/zarnova=$id\.desktop;*\$/d" "$list"; fi
  done
  if [ -d "$apps" ]; then refresh; fi
  exit 0
fi

exe=$(realpath "$1")
mkdir -p "$apps"
remove_earlier_registration
sed -e "s|@ZN_EXEC@|$exe|g" -e "0,/^Name=/s|^Name=.*|& (development build)|" \
    -e "s|^Icon=.*|Icon=$root/dist/com.quenby.zarnova.svg|" \
    "$root/dist/com.quenby.zarnova.desktop.in" >"$apps/$id.desktop"
refresh
xdg-mime default "$id.desktop" x-scheme-handler/zarnova
