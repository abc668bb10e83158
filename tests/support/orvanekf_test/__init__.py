"""What the Python tests and benchmarks share: the checks and the waiting, the child processes,
the desktop they run in (Xvfb, jwm and its tray, a D-Bus session bus, a null sound sink), a
network of their own, the stand-in help desk and its visitors, the client's copy and process,
what the screen shows and the sound server plays, the user's hands, and the Wine sessions of
the Win32 tests with the probe that watches the client's windows there.

The scripts find this package on PYTHONPATH: ctest sets it for every Python test
(tests/support/PythonTests.cmake), and ./run and bench/run.sh export it. Nothing here reads
the user's own desktop, bus or sound server, and nothing reaches beyond the loopback.
"""
