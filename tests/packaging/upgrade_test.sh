#!/usr/bin/env bash
# A release that changes only the build number installs over the last one. Builds the package at
# the build folder's build number N and again at N+1 (only what the package holds is rebuilt:
# the build number is compiled into the app's start-up code), checks that dpkg orders the second
# after the first, and upgrades the first to the second in a scratch dpkg database and root,
# without touching the machine's own packages. The build folder is configured back to N.
# Usage: upgrade_test.sh <build folder>   (CI runs it after the test suite)
set -euo pipefail
build=$(realpath "$1")
n=$(sed -n 's/^ZN_BUILD_NUMBER:STRING=//p' "$build/CMakeCache.txt")
out=$(mktemp -d)
trap 'cmake -B "$build" -DZN_BUILD_NUMBER="$n" >/dev/null; rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

package() {
  cmake -B "$build" -DZN_BUILD_NUMBER="$1" >"$out/configure-$1.log"
  cmake --build "$build" --target zn_installed >"$out/build-$1.log" || { cat "$out/build-$1.log"; fail "build $1"; }
  cpack --config "$build/CPackConfig.cmake" -B "$out/$1" >"$out/cpack-$1.log" 2>&1 || { cat "$out/cpack-$1.log"; fail "cpack $1"; }
  ls "$out/$1"/zarnova_*.deb
}
first=$(package "$n")
second=$(package $((n + 1)))
old=$(dpkg-deb --field "$first" Version)
new=$(dpkg-deb --field "$second" Version)
echo "packages: $(basename "$first"), $(basename "$second")"
dpkg --compare-versions "$new" gt "$old" || fail "dpkg does not take $new for newer than $old"

# Installing the second over the first, as dpkg does it under apt: an upgrade, not a downgrade.
admin=$out/dpkg
mkdir -p "$admin/updates" "$admin/info" "$out/root"
touch "$admin/status" "$admin/available"
dpkg_scratch() {
  dpkg --admindir="$admin" --instdir="$out/root" --log="$out/dpkg.log" --force-not-root --force-depends "$@"
}
dpkg_scratch --install "$first" >"$out/install.log" 2>&1 || { cat "$out/install.log"; fail "installing $old"; }
dpkg_scratch --install "$second" >"$out/upgrade.log" 2>&1 || { cat "$out/upgrade.log"; fail "upgrading to $new"; }
grep -qF "Unpacking zarnova ($new) over ($old)" "$out/upgrade.log" || { cat "$out/upgrade.log"; fail "no upgrade from $old to $new"; }
! grep -qi downgrad "$out/upgrade.log" || { cat "$out/upgrade.log"; fail "dpkg took it for a downgrade"; }
[ "$(dpkg-query --admindir="$admin" --showformat='${Version}' --show zarnova)" = "$new" ] || fail "$new is not the installed version"
zcat "$out/root/usr/share/doc/zarnova/changelog.Debian.gz" | head -1 | grep -qF "($new)" || fail "the files are not those of $new"
echo "PASS: $old upgrades to $new"
