# The Debian package of the Linux client, orvanekf_<version>_amd64.deb:
#   /opt/orvanekf/                      the client with the files it reads from its own folder,
#                                       its web process extension in web-process/
#   /usr/bin/orvanekf                   a link to it; the client finds its folder through
#                                       /proc/self/exe, which names the link's target
#   /usr/share/applications/            the desktop entry
#   /usr/share/icons/hicolor/NxN/apps/  the normal icon at 16, 24, 32 and 48 pixels
#   /usr/share/man/man1/, /usr/share/doc/orvanekf/, /usr/share/lintian/overrides/
#   /etc/orvanekf/Orvanekf.ini          the machine's shared settings (the help desk's address),
#                                       a commented example; a conffile, so an upgrade keeps
#                                       the administrator's changes and a purge removes it
#   /etc/xdg/autostart/orvanekf.desktop starts the client at every user's sign-in, with the
#                                       menu entry's command; a conffile too
# The libraries it depends on are found by dpkg-shlibdeps in the binary itself.

set(ORVANEKF_DEB_SOURCES ${CMAKE_SOURCE_DIR}/packaging/linux)
set(ORVANEKF_DEB_STAGING ${CMAKE_BINARY_DIR}/packaging)
set(ORVANEKF_VERSION ${PROJECT_VERSION})
set(ORVANEKF_APP_DIR opt/orvanekf)
# Every file both packages hold; the few that are Debian's alone name their own component.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME client)

install(TARGETS Orvanekf RUNTIME DESTINATION ${ORVANEKF_APP_DIR})
# The build keeps its debugging information (RelWithDebInfo). The packaged client goes without
# it and without the compiler's notes (.comment, .note), as in Debian's own packages.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVANEKF_APP_DIR}/Orvanekf\"
    COMMAND_ERROR_IS_FATAL ANY)")
# WebKit's web process loads the extension; a library, so not executable, and stripped alike.
install(TARGETS orvanekf-frames LIBRARY DESTINATION ${ORVANEKF_APP_DIR}/web-process
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
    --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVANEKF_APP_DIR}/web-process/liborvanekf-frames.so\"
    COMMAND_ERROR_IS_FATAL ANY)")
set(ORVANEKF_APP_FILES ${CMAKE_SOURCE_DIR}/assets/msg.wav ${CMAKE_SOURCE_DIR}/assets/exit.jpg)
foreach(size 16 24 32 48)
    list(APPEND ORVANEKF_APP_FILES ${CMAKE_SOURCE_DIR}/assets/normal-${size}.png
                                   ${CMAKE_SOURCE_DIR}/assets/alternate-${size}.png)
    install(FILES ${CMAKE_SOURCE_DIR}/assets/normal-${size}.png
            DESTINATION usr/share/icons/hicolor/${size}x${size}/apps RENAME orvanekf.png)
endforeach()
install(FILES ${ORVANEKF_APP_FILES} DESTINATION ${ORVANEKF_APP_DIR})

# Between two top-level folders Debian wants an absolute link.
file(MAKE_DIRECTORY ${ORVANEKF_DEB_STAGING})
file(CREATE_LINK /${ORVANEKF_APP_DIR}/Orvanekf ${ORVANEKF_DEB_STAGING}/orvanekf SYMBOLIC)
install(FILES ${ORVANEKF_DEB_STAGING}/orvanekf DESTINATION usr/bin)

install(FILES ${ORVANEKF_DEB_SOURCES}/orvanekf.desktop DESTINATION usr/share/applications)
install(FILES ${ORVANEKF_DEB_SOURCES}/Orvanekf.ini DESTINATION etc/orvanekf)
install(FILES ${ORVANEKF_DEB_SOURCES}/orvanekf-autostart.desktop DESTINATION etc/xdg/autostart
        RENAME orvanekf.desktop)
# Debian's own: the .rpm leaves this component out (PackagingRpm.cmake).
install(FILES ${ORVANEKF_DEB_SOURCES}/lintian-overrides
        DESTINATION usr/share/lintian/overrides RENAME orvanekf COMPONENT debian)

# The documents carry the version and the maintainer. The manual page and the changelog go in
# compressed, without a time stamp in the gzip header, so that the same sources give the same
# package.
find_program(ORVANEKF_GZIP gzip REQUIRED)
foreach(document orvanekf.1 changelog copyright)
    configure_file(${ORVANEKF_DEB_SOURCES}/${document} ${ORVANEKF_DEB_STAGING}/${document} @ONLY)
endforeach()
add_custom_command(
    OUTPUT ${ORVANEKF_DEB_STAGING}/orvanekf.1.gz ${ORVANEKF_DEB_STAGING}/changelog.gz
    COMMAND ${ORVANEKF_GZIP} -9n -k -f orvanekf.1 changelog
    DEPENDS ${ORVANEKF_DEB_STAGING}/orvanekf.1 ${ORVANEKF_DEB_STAGING}/changelog
    WORKING_DIRECTORY ${ORVANEKF_DEB_STAGING}
    VERBATIM)
add_custom_target(orvanekf-deb-documents ALL
    DEPENDS ${ORVANEKF_DEB_STAGING}/orvanekf.1.gz ${ORVANEKF_DEB_STAGING}/changelog.gz)
install(FILES ${ORVANEKF_DEB_STAGING}/orvanekf.1.gz DESTINATION usr/share/man/man1)
install(FILES ${ORVANEKF_DEB_STAGING}/changelog.gz ${ORVANEKF_DEB_STAGING}/copyright
        DESTINATION usr/share/doc/orvanekf)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanekf)
set(CPACK_PACKAGE_VERSION ${ORVANEKF_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orvanekf developers")
set(CPACK_PACKAGE_CONTACT ${ORVANEKF_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for the Orvane help desk's agents")
# Debian shows the description as it is, so its lines are broken here, short of 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Orvanekf, shown to agents as Orvane在线客服客户端, is a small desktop\n"
    "client for the agents of a web help desk. The agent logs in inside a small\n"
    "always-on-top window with an embedded browser. From then on the client\n"
    "lives in the notification area: it keeps the agent's console on the help\n"
    "desk's main page, asks the help desk every three seconds whether visitors\n"
    "are waiting, and while they are, blinks its tray icon and plays an alert\n"
    "sound. The same command also asks the login manager to power off, reboot\n"
    "or end the session.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
# orvanekf_<version>_<architecture>.deb, where the package's tests look for it.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The English dictionary of the pages' spell checking is found by WebKit's checker at run time,
# so dpkg-shlibdeps cannot see it; without it the client works unchecked, hence a
# recommendation rather than a dependency.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${ORVANEKF_DEB_SOURCES}/postrm
    ${ORVANEKF_DEB_SOURCES}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
