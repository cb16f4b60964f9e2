#!/usr/bin/env bash
# Builds the .deb with cpack into a temporary folder and checks what apt would see: the files it
# installs and the fields of its control file; then lintian checks it as Debian's archive would.
# Usage: package_test.sh <build folder> <package version>
set -euo pipefail
build=$1
version=$2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$out/zarnova_${version}_${arch}.deb
[ -f "$deb" ] || { ls "$out"; fail "no $(basename "$deb")"; }

# The files, as paths without the leading "./".
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$out/files"
expect_file() { grep -qx "$1" "$out/files" || fail "the package lacks $1"; }
expect_file /usr/bin/zarnova
expect_file /usr/bin/zarnova-wallpaper
expect_file /usr/libexec/zarnova/zarnova-checkout
expect_file /usr/share/applications/com.quenby.zarnova.desktop
expect_file /usr/share/metainfo/com.quenby.zarnova.metainfo.xml
expect_file /usr/share/icons/hicolor/scalable/apps/com.quenby.zarnova.svg
expect_file /usr/share/man/man1/zarnova.1.gz
expect_file /usr/share/man/man1/zarnova-wallpaper.1.gz
expect_file /usr/share/doc/zarnova/copyright
expect_file /usr/share/doc/zarnova/changelog.Debian.gz
for size in 16 22 24 32 48 64 128 256 512; do
  expect_file "/usr/share/icons/hicolor/${size}x${size}/apps/com.quenby.zarnova.png"
done
outside=$(grep -v -e '^/usr/$' -e '^/usr/bin/' -e '^/usr/libexec/' -e '^/usr/share/' -e '^/$' "$out/files" || true)
[ -z "$outside" ] || fail "files outside /usr/bin, /usr/libexec and /usr/share: $outside"

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zarnova ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = graphics ] || fail "Section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
# From dpkg-shlibdeps: the libraries the programs link.
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6quick6 libqt6webenginequick6 libqt6dbus6 \
           libarchive13 libplist3 libqt6keychain1 libx11-6; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib (dpkg-shlibdeps): $depends"
done
# Declared: what is loaded at run time.
for module in qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtwebengine libqt6svg6 \
              fonts-material-design-icons-iconfont libsecret-1-0; do
  grep -qE "(^|, )$module( |,|$)" <<<"$depends" || fail "Depends lacks $module: $depends"
done

# What is inside: an entry that runs the installed program, metainfo of this release, stripped
# programs, and PNG icons of their stated size.
dpkg-deb --extract "$deb" "$out/root"
entry=$out/root/usr/share/applications/com.quenby.zarnova.desktop
desktop-file-validate "$entry" || fail "the installed entry does not validate"
grep -qx 'Exec=zarnova %u' "$entry" || fail "the installed entry does not run zarnova from the PATH"
grep -qx 'Exec=zarnova --action lucky' "$entry" || fail "the lucky action does not run zarnova"
grep -qF "<release version=\"${version%-*}\"" "$out/root/usr/share/metainfo/com.quenby.zarnova.metainfo.xml" \
  || fail "the metainfo has no release ${version%-*}"
file "$out/root/usr/bin/zarnova" | grep -q ', stripped' || fail "zarnova is not stripped"
for size in 16 256; do
  png=$out/root/usr/share/icons/hicolor/${size}x${size}/apps/com.quenby.zarnova.png
  file "$png" | grep -qF "PNG image data, $size x $size" || fail "$(file "$png")"
done
# The manual pages, made from each program's --help: named as whatis reads them, and listing the
# options the programs take.
for page in zarnova:--background zarnova-wallpaper:--all-spaces; do
  name=${page%%:*} option=${page#*:}
  text=$(MANWIDTH=80 man -l "$out/root/usr/share/man/man1/$name.1.gz" 2>&1)
  grep -qE "^ +$name - " <<<"$text" || fail "the manual page of $name has no NAME line: $text"
  grep -qF -- "$option" <<<"$text" || fail "the manual page of $name does not list $option"
done
zcat "$out/root/usr/share/doc/zarnova/changelog.Debian.gz" | head -1 | grep -qF "zarnova ($version)" \
  || fail "the changelog's latest entry is not $version"

# Every lintian tag fails, the informational and pedantic ones included (hardening among them).
lintian --display-info --pedantic --info --fail-on error,warning,info,pedantic "$deb" >"$out/lintian.log" 2>&1 \
  || { cat "$out/lintian.log"; fail "lintian"; }
echo "PASS: $(basename "$deb"), $(wc -l <"$out/files") paths, lintian clean"
