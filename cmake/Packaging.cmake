# The packages the client is handed out in: a Debian package of the Linux client (CPack's DEB
# generator, `cmake --build --preset linux --target package`), an RPM package of it from the
# same install rules (CPack's RPM generator, `--target rpm`), a per-user installer of the
# Windows client (NSIS, `cmake --build --preset win32 --target installer`) and a per-machine MSI
# of it for deployment by policy (wixl, `--target msi`).

set(ORVANEKF_MAINTAINER "Orvanekf developers <orvanekf@example.com>" CACHE STRING
    "Who the packages name as their maintainer")

if(ORVANEKF_WITH_GTK)
    include(${CMAKE_CURRENT_LIST_DIR}/PackagingDeb.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/PackagingRpm.cmake)
    include(CPack)
endif()
if(ORVANEKF_WITH_WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/PackagingNsis.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/PackagingMsi.cmake)
endif()
