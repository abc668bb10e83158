# The Linux tests' desktop: each GoogleTest test runs in a session of its own (x-session.sh:
# Xvfb at 96 dpi, jwm with its tray, a D-Bus session bus), which ctest puts in front of the
# test executable as its emulator.

foreach(tool Xvfb jwm xrdb xprop xwininfo xdotool dbus-run-session)
    find_program(ORVANEKF_TOOL_${tool} ${tool})
    if(NOT ORVANEKF_TOOL_${tool})
        message(FATAL_ERROR "The GTK tests need ${tool}: scripts/install-deps.sh e2e installs it.")
    endif()
endforeach()

# orvanekf_session_tests(TARGET PREFIX LABELS): discovers TARGET's tests, names them PREFIX.*,
# runs each in its own desktop session and labels them. gtest_discover_tests flattens a
# list-valued property (LABELS "a;b" becomes LABELS a and a property named b), so the labels
# are set by a script that ctest runs after the discovery.
function(orvanekf_session_tests target prefix labels)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/tests/support/x-session.sh)
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}." DISCOVERY_MODE PRE_TEST
        TEST_LIST ${target}_TESTS PROPERTIES TIMEOUT 120)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake
        "set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
        ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
endfunction()
