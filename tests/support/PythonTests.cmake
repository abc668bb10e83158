# The Python tests: every one of them imports the shared test-support package
# (tests/support/orvanekf_test), which ctest puts on its PYTHONPATH. No byte code is left in the
# source tree. ORVANEKF_PYTHON3 is the interpreter of the tests that need nothing but Python's
# standard library (and of the GTK tests' HTTP server).
set(ORVANEKF_TEST_SUPPORT ${CMAKE_SOURCE_DIR}/tests/support)
find_program(ORVANEKF_PYTHON3 python3 REQUIRED)

# orvanekf_python_test(NAME name COMMAND python script [arguments...]): add_test for a Python
# script, with the package on its path before whatever PYTHONPATH the caller's shell holds.
function(orvanekf_python_test)
    cmake_parse_arguments(PARSE_ARGV 0 test "" NAME COMMAND)
    add_test(NAME ${test_NAME} COMMAND ${test_COMMAND})
    set_tests_properties(${test_NAME} PROPERTIES ENVIRONMENT_MODIFICATION
        "PYTHONPATH=path_list_prepend:${ORVANEKF_TEST_SUPPORT};PYTHONDONTWRITEBYTECODE=set:1")
endfunction()

# The package's own pieces that need no desktop, wherever Python tests use it.
if(ORVANEKF_WITH_GTK OR ORVANEKF_WITH_WIN32)
    orvanekf_python_test(NAME support.python
        COMMAND ${ORVANEKF_PYTHON3} ${ORVANEKF_TEST_SUPPORT}/support_test.py)
    set_tests_properties(support.python PROPERTIES LABELS "support" TIMEOUT 60)
endif()

# A run in a network of its own keeps its X server's socket out of the machine's shared folder
# (the run's own Xvfb, so the GTK builds, which have it).
if(ORVANEKF_WITH_GTK)
    orvanekf_python_test(NAME support.own_network
        COMMAND ${ORVANEKF_PYTHON3} ${ORVANEKF_TEST_SUPPORT}/network_test.py)
    set_tests_properties(support.own_network PROPERTIES LABELS "support" TIMEOUT 60)
endif()
