# What the Wine tests share: the base prefix that the fixture test makes once per test run, and
# their scripts, which run under the build machine's python3 (ORVANEKF_PYTHON3, found by
# tests/support/PythonTests.cmake), not the target's.
set(ORVANEKF_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
set(ORVANEKF_WINE_FIXTURE wine_prefix)
set(ORVANEKF_WINE_SCRIPTS ${CMAKE_SOURCE_DIR}/tests/wine)

# A GoogleTest executable under Wine: run_gtest.py prepares a copy of the base prefix, the
# display and, with --server, the contract HTTP server.
set(ORVANEKF_WINE_GTEST ${ORVANEKF_PYTHON3} ${ORVANEKF_WINE_SCRIPTS}/run_gtest.py
    --prefix ${ORVANEKF_WINE_PREFIX})
