# The Debian package of the app: `cpack` in the build folder writes
# zarnova_<version>-<build>_<arch>.deb from what `cmake --install` installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarnova)
set(CPACK_PACKAGE_VENDOR Quenby)
set(CPACK_PACKAGE_CONTACT "Zarnova <support@zarnova.app>")
# The build number is the Debian revision: dpkg orders the version first, then the revision
# numerically, as the update checker orders releases, so "0.1.0 (2)" is 0.1.0-2 and installs
# over 0.1.0-1. ("+bN" would claim a rebuild by Debian's own builders.)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZN_BUILD_NUMBER})
set(ZN_PACKAGE_VERSION ${PROJECT_VERSION}-${ZN_BUILD_NUMBER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Buy, download and set desktop wallpapers")
# One line each: the control file keeps them as they are.
set(CPACK_PACKAGE_DESCRIPTION [[
The desktop client of the Zarnova wallpaper store: browse and buy wallpapers
and packs, become a member, and set the originals you own as the desktop
picture, for this workspace or for all of them, with a backup and an undo.
Includes zarnova-wallpaper, the same wallpaper setting from the command line.]])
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

# /usr/share/doc/zarnova: the licence, the release notes of the metainfo as the upstream
# changelog, and the package's own changelog, dated with this version's release.
set(ZN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zarnova)
set(metainfo ${PROJECT_SOURCE_DIR}/dist/com.quenby.zarnova.metainfo.xml)
file(READ ${metainfo} metainfo_text)
if(NOT metainfo_text MATCHES "<release version=\"${PROJECT_VERSION}\" date=\"([0-9-]+)\"")
    message(FATAL_ERROR "${metainfo} has no <release> of version ${PROJECT_VERSION} with its date")
endif()
execute_process(COMMAND date --utc --rfc-email --date ${CMAKE_MATCH_1}
                OUTPUT_VARIABLE ZN_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(docs ${PROJECT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/dist/changelog.Debian.in ${docs}/changelog.Debian @ONLY)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
add_custom_command(OUTPUT ${docs}/changelog.gz ${docs}/changelog.Debian.gz
    COMMAND ${APPSTREAMCLI} metainfo-to-news --format=text ${metainfo} ${docs}/changelog
    COMMAND gzip -9nf ${docs}/changelog
    COMMAND gzip -9nkf ${docs}/changelog.Debian
    DEPENDS ${metainfo} ${docs}/changelog.Debian
    COMMENT "Writing the package's changelogs"
    VERBATIM)
add_custom_target(zn_package_docs ALL DEPENDS ${docs}/changelog.gz ${docs}/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/dist/copyright ${docs}/changelog.gz ${docs}/changelog.Debian.gz
        DESTINATION ${ZN_DOC_DIR})

# lintian takes a first revision that closes no bug for a new Debian package that forgot its ITP
# bug; this one is not for Debian's archive. Later revisions do not raise it, and an override
# that goes unused is a tag of its own.
if(ZN_BUILD_NUMBER EQUAL 1)
    install(FILES ${PROJECT_SOURCE_DIR}/dist/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zarnova)
endif()

# Everything the package holds, so `cpack` after building this target needs nothing else.
get_property(installed GLOBAL PROPERTY ZN_INSTALLED_TARGETS)
add_custom_target(zn_installed)
add_dependencies(zn_installed ${installed} zn_icons zn_package_docs)

include(CPack)
