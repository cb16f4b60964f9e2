# zn_install_program(<target> [DESTINATION <dir>] [SUMMARY <line> [MANUAL_EXTRA <file.h2m>]])
# Installs one of the package's programs, into bin unless DESTINATION says otherwise: a helper
# that only the app starts goes to ${CMAKE_INSTALL_LIBEXECDIR}/zarnova, without a manual page.
# With SUMMARY, builds that include the app (and so the package) also make its manual page:
# help2man turns the program's own --help into it, so the two cannot drift; SUMMARY is its NAME
# line and MANUAL_EXTRA adds sections (help2man's --include format).
# An install that strips (cpack, cmake --install --strip) also drops the compiler's notes, as
# Debian's own packaging does.
include(GNUInstallDirs)

function(zn_install_program target)
    cmake_parse_arguments(ARG "" "DESTINATION;SUMMARY;MANUAL_EXTRA" "" ${ARGN})
    if(NOT ARG_DESTINATION)
        set(ARG_DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${ARG_DESTINATION})
    set_property(GLOBAL APPEND PROPERTY ZN_INSTALLED_TARGETS ${target})
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}/$<TARGET_FILE_NAME:${target}>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")

    if(NOT ARG_SUMMARY OR NOT ZN_BUILD_APP)
        return()
    endif()
    find_program(HELP2MAN help2man REQUIRED)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
    set(extra)
    if(ARG_MANUAL_EXTRA)
        set(extra --include ${ARG_MANUAL_EXTRA})
    endif()
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${HELP2MAN} --no-info --section 1 --name ${ARG_SUMMARY}
                --version-string "${target} ${PROJECT_VERSION} (${ZN_BUILD_NUMBER})" ${extra}
                --output ${page} $<TARGET_FILE:${target}>
        COMMAND gzip -9nf ${page}
        DEPENDS ${target} ${ARG_MANUAL_EXTRA}
        COMMENT "Writing the manual page of ${target}"
        VERBATIM)
    add_custom_target(${target}_manual ALL DEPENDS ${page}.gz)
    set_property(GLOBAL APPEND PROPERTY ZN_INSTALLED_TARGETS ${target}_manual)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
