#!/usr/bin/env bash
# A developer's link registration next to the installed package, in a sandbox home: it must not
# hide the installed entry, it makes links go to the build, and --remove hands them back to the
# installed app, also from what earlier versions of the script wrote.
# Usage: link_registration_test.sh <source root> <the installed desktop entry, as built>
set -euo pipefail
root=$1
installed_entry=$2

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export HOME=$sandbox XDG_DATA_HOME=$sandbox/data XDG_CONFIG_HOME=$sandbox/config
export XDG_DATA_DIRS=$sandbox/usr/share XDG_CONFIG_DIRS=$sandbox/etc/xdg
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
handler() { xdg-mime query default x-scheme-handler/zarnova; }

# The package, installed: its entry in the system's folder, in its scheme cache.
mkdir -p "$XDG_DATA_DIRS/applications"
cp "$installed_entry" "$XDG_DATA_DIRS/applications/"
update-desktop-database "$XDG_DATA_DIRS/applications"
[ "$(handler)" = com.quenby.zarnova.desktop ] || fail "the installed entry is not the handler: $(handler)"

# What the earlier script left: the build's entry under the installed entry's name, and the icon.
apps=$XDG_DATA_HOME/applications
mkdir -p "$apps" "$XDG_DATA_HOME/icons/hicolor/scalable/apps"
sed "s|@ZN_EXEC@|$sandbox/old-build/zarnova|g" "$root/dist/com.quenby.zarnova.desktop.in" >"$apps/com.quenby.zarnova.desktop"
cp "$root/dist/com.quenby.zarnova.svg" "$XDG_DATA_HOME/icons/hicolor/scalable/apps/"

build=$sandbox/build/src/app
mkdir -p "$build"
printf '#!/bin/sh\n' >"$build/zarnova"
chmod +x "$build/zarnova"
"$root/scripts/register-links.sh" "$build/zarnova"
entry=$apps/com.quenby.zarnova.devel.desktop
desktop-file-validate "$entry" || fail "the development entry does not validate"
grep -qx "Exec=$build/zarnova %u" "$entry" || fail "the development entry does not run the build: $(grep ^Exec= "$entry")"
[ "$(handler)" = com.quenby.zarnova.devel.desktop ] || fail "links do not go to the build: $(handler)"
[ ! -e "$apps/com.quenby.zarnova.desktop" ] || fail "the earlier registration still hides the installed entry"
[ ! -e "$XDG_DATA_HOME/icons/hicolor/scalable/apps/com.quenby.zarnova.svg" ] || fail "the earlier icon copy is still there"

"$root/scripts/register-links.sh" --remove
[ ! -e "$entry" ] || fail "--remove left the development entry"
[ "$(handler)" = com.quenby.zarnova.desktop ] || fail "after --remove links do not go to the installed app: $(handler)"
[ -z "$(ls -A "$apps" | grep -v '^mimeinfo.cache$' || true)" ] || fail "--remove left $(ls "$apps")"
echo PASS
