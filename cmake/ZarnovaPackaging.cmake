# The Debian package of the app: `cpack` in the build folder writes zarnova_<version>_<arch>.deb
# from what `cmake --install` installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarnova)
set(CPACK_PACKAGE_VENDOR Quenby)
set(CPACK_PACKAGE_CONTACT "Zarnova <support@zarnova.app>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Buy, download and set desktop wallpapers")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop client of the Zarnova wallpaper store: browse and buy wallpapers and packs, \
become a member, and set the originals you own as the desktop picture, for this workspace or \
for all of them, with a backup and an undo. Includes zarnova-wallpaper, the same wallpaper \
setting from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zarnova.app/)
# The libraries the programs link come from dpkg-shlibdeps; what they load at run time it cannot
# see: the QML modules the views import, the SVG icon engine, the icon font of the views, and
# libsecret, which QtKeychain opens to reach the Secret Service.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, \
qml6-module-qtwebengine, libqt6svg6, fonts-material-design-icons-iconfont, libsecret-1-0")
# Opening links in the browser, GNOME's and Cinnamon's picture settings, and Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libglib2.0-bin, qt6-wayland")

include(CPack)
