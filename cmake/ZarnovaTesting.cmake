# What a QtTest run prints when some of it could not run here (QSKIP) and nothing failed: CTest
# then reports the test as skipped instead of passed. A failure still fails.
set(ZN_QTEST_SKIPPED "Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped")

# zn_add_qtest(<name> SOURCES <files...> LIBS <targets...> [ENVIRONMENT <VAR=value...>] [TIMEOUT <s>]
#              [LAUNCHER <command...>] [ARGS <arguments...>])
# One QtTest executable registered with CTest, headless by default; LAUNCHER runs it inside
# another command (e.g. dbus-run-session -- for a private session bus); ARGS are passed to it
# (e.g. the test functions to run).
function(zn_add_qtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LAUNCHER;ARGS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    # A session bus without the machine's services, for tests that start their own (PrivateBus.h).
    target_compile_definitions(${name} PRIVATE PRIVATE_BUS_CONFIG="${PROJECT_SOURCE_DIR}/tests/common/private-bus.conf")
    add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}> ${ARG_ARGS})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        SKIP_REGULAR_EXPRESSION "${ZN_QTEST_SKIPPED}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;${ARG_ENVIRONMENT}")
endfunction()

# zn_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# Benchmarks are built with everything else but run by hand from build/bench/.
function(zn_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# zn_allow_plain_string_literals(): this folder's tests, benchmarks or fuzz targets spell their
# fixtures as plain string literals; Qt's strict string check (QT_NO_CAST_FROM_ASCII) is for the
# product's code.
function(zn_allow_plain_string_literals)
    get_directory_property(definitions COMPILE_DEFINITIONS)
    list(REMOVE_ITEM definitions QT_NO_CAST_FROM_ASCII)
    set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${definitions}")
endfunction()
