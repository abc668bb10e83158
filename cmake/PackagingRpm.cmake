# The RPM package of the Linux client, orvanekf-<version>-1.<architecture>.rpm, for Fedora,
# openSUSE and RHEL: CPack's RPM generator on the Debian package's install rules
# (PackagingDeb.cmake), so both hold the same files in the same places, but Debian's own
# lintian overrides. `cmake --build --preset linux --target rpm` makes it beside the .deb.
#
# The machine's shared settings and the autostart entry are %config(noreplace): an upgrade
# keeps an administrator's edit and puts the new one beside it as .rpmnew. The libraries come
# from rpmbuild's own look at the binary (sonames, which every distribution resolves); what it
# cannot see is named by its Fedora package.

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE "Proprietary")
set(CPACK_RPM_PACKAGE_GROUP "Applications/Internet")
set(CPACK_RPM_PACKAGE_URL "https://example.com/orvanekf")
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_AUTOREQPROV ON)
# The icons go into the hicolor theme's folders, which that theme's package owns.
set(CPACK_RPM_PACKAGE_REQUIRES "hicolor-icon-theme")
# The .deb's file list is the one the .rpm must hold; CPack's own RPM component is the client's
# files without Debian's component.
set(CPACK_RPM_COMPONENT_INSTALL OFF)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingPerGenerator.cmake)
set(CPACK_RPM_USER_FILELIST
    "%config(noreplace) /etc/orvanekf/Orvanekf.ini"
    "%config(noreplace) /etc/xdg/autostart/orvanekf.desktop")
# Folders that other packages own (the file system's, the icon theme's, the manual's); the
# package owns only its own: /opt/orvanekf, /etc/orvanekf and its documents' folder.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /opt /etc/xdg /etc/xdg/autostart /usr/share/applications /usr/share/icons
    /usr/share/icons/hicolor /usr/share/man /usr/share/man/man1)
foreach(size 16 24 32 48)
    list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
         /usr/share/icons/hicolor/${size}x${size} /usr/share/icons/hicolor/${size}x${size}/apps)
endforeach()
# GStreamer finds its elements at run time, as for the .deb: playbin and the audio sinks (base),
# the WAV parser and PulseAudio's sink (good); and the English dictionary of the pages' spell
# checking, named hunspell-en-US on Fedora and RHEL and myspell-en_US on openSUSE. CMake 3.25 knows no Recommends tag, so the line
# goes into the RPM build file's preamble with the definitions. rpmbuild's build-id links
# (/usr/lib/.build-id) would add files the .deb does not have, and clash between packages that
# ship the same binary.
string(CONCAT CPACK_RPM_SPEC_MORE_DEFINE
    "%define _build_id_links none\n"
    "Recommends: gstreamer1-plugins-base gstreamer1-plugins-good\n"
    "Recommends: (hunspell-en-US or myspell-en_US)")

add_custom_target(rpm
    COMMAND ${CMAKE_CPACK_COMMAND} -G RPM --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Making the RPM package"
    VERBATIM)
add_dependencies(rpm Orvanekf orvanekf-deb-documents)
