#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# The only place dependencies are listed; a no-op when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-tools-dev-tools
  qt6-webengine-dev qml6-module-qtwebengine qt6-httpserver-dev qt6-svg-dev
  qt6-5compat-dev qml6-module-qt5compat-graphicaleffects
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates
  qml6-module-qtqml-workerscript qml6-module-qtquick-window qml6-module-qttest
  qml6-module-qt-labs-platform qml6-module-qtquick-dialogs
  libqt6sql6-sqlite qt6-image-formats-plugins qtkeychain-qt6-dev libsecret-1-0
  # (QtKeychain loads libsecret at run time; without it the Secret Service is never reached)
  qcoro-qt6-dev libplist-dev libplist++-dev libarchive-dev
  libx11-dev libxcb1-dev libxrandr-dev libsystemd-dev
  fonts-dejavu-core fonts-material-design-icons-iconfont
  zlib1g-dev
  # simdjson reads the catalog's large JSON bodies (10,000 rows) within the decoding budget
  libsimdjson-dev
  # OpenSSL's libcrypto verifies the Ed25519 signature of the update feed (and signs the local store's)
  libssl-dev
  # the fuzz targets (fuzz/): clang, and its libFuzzer and sanitizer runtimes (libclang_rt.fuzzer)
  clang libclang-rt-14-dev
  psmisc dbus dbus-x11 xvfb xauth x11-utils xdotool trayer imagemagick curl sqlite3
  # benchmarks: libjpeg-turbo's scaled decode is the thumbnails' floor; MIT-SHM screen grabs time
  # the start-up by watching the screen
  libjpeg62-turbo-dev libxext-dev
  # the accessibility bus and its Python client, for the end-to-end tests and the screenshots
  at-spi2-core python3-pyatspi
  # registering the zarnova link scheme, and validating the desktop entry
  xdg-utils desktop-file-utils
  # the icon's PNG sizes rendered from its SVG at build time (rsvg-convert)
  librsvg2-bin
  # validating the AppStream metainfo (appstreamcli)
  appstream
  # the .deb: dpkg-shlibdeps finds its library dependencies; file checks what it holds
  dpkg-dev file
  # the manual pages, made from each program's --help; and lintian, which checks the .deb as
  # Debian's archive would
  help2man lintian
  # GLib's reading of desktop entries from Python, for the autostart entry's test
  python3-gi
  # the desktops' real settings stores, for the desktop tests: dconf through gsettings with the
  # GNOME, Cinnamon and MATE schemas, and xfconf (xfconf-query needs libxfconf, only recommended)
  libglib2.0-bin dconf-service dconf-cli dconf-gsettings-backend gsettings-desktop-schemas
  cinnamon-desktop-data mate-desktop-common xfconf libxfconf-0-3
  # the programs that draw each desktop, for the pixel tests (tests/desktop/pixels): xfdesktop, caja,
  # pcmanfm-qt and pcmanfm on Xvfb; sway headless with swaybg drawing its backgrounds and grim
  # taking its screenshots
  xfdesktop4 caja pcmanfm-qt pcmanfm sway swaybg grim
  # KDE Plasma's shell for its pixel test: plasmashell with the desktop shell package, the activity
  # manager it will not load a shell without, and a QML module its launcher needs (the largest part
  # of this list, about 350 packages)
  plasma-workspace plasma-desktop kactivitymanagerd qml-module-org-kde-kitemmodels
  # Qt's Wayland platform plugin: the app and zarnova-wallpaper run natively on Wayland desktops
  qt6-wayland
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
