# The installer of the Windows client, Orvanekf-setup-<version>.exe beside the release layout
# (build/win32/release), made with Debian's NSIS as part of the build when makensis is there
# (scripts/install-deps.sh package installs it), or alone with the target `installer`.

find_program(ORVANEKF_MAKENSIS makensis)
get_target_property(ORVANEKF_RELEASE_DIR Orvanekf RUNTIME_OUTPUT_DIRECTORY)
set(ORVANEKF_INSTALLER ${ORVANEKF_RELEASE_DIR}/Orvanekf-setup-${PROJECT_VERSION}.exe)
set(ORVANEKF_INSTALLER_SCRIPT ${CMAKE_SOURCE_DIR}/packaging/windows/Orvanekf.nsi)

if(ORVANEKF_MAKENSIS)
    add_custom_command(OUTPUT ${ORVANEKF_INSTALLER}
        COMMAND ${ORVANEKF_MAKENSIS} -V2 -WX -NOCD
                -DVERSION=${PROJECT_VERSION} -DRELEASE=${ORVANEKF_RELEASE_DIR}
                -DASSETS=${CMAKE_SOURCE_DIR}/assets -DOUTFILE=${ORVANEKF_INSTALLER}
                -DDEFAULT_ADDRESS=${ORVANEKF_HOST}
                ${ORVANEKF_INSTALLER_SCRIPT}
        DEPENDS Orvanekf ${ORVANEKF_INSTALLER_SCRIPT} ${CMAKE_SOURCE_DIR}/assets/Orvanekf.ico
                ${CMAKE_SOURCE_DIR}/assets/msg.wav ${CMAKE_SOURCE_DIR}/assets/exit.jpg
        COMMENT "Making the installer ${ORVANEKF_INSTALLER}"
        VERBATIM)
    add_custom_target(installer ALL DEPENDS ${ORVANEKF_INSTALLER})
else()
    message(STATUS "makensis not found: no installer (scripts/install-deps.sh package)")
endif()
