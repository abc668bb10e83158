# Read by CPack once per generator: the .rpm installs the client's component alone, so that
# Debian's own files (the lintian overrides) stay in the .deb. The project's entry is
# "build folder;project;component;subfolder", with ALL as its component by default.
if(CPACK_GENERATOR STREQUAL "RPM")
    list(TRANSFORM CPACK_INSTALL_CMAKE_PROJECTS REPLACE "^ALL$" "client")
endif()
