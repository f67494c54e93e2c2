# Installation where Linux programs go, and a Debian package of it. The programs stand side by side in bin/
# (they find each other beside the running executable) and find their data in ../share/lumvo.
set(LUMVO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

foreach(program lumvo lumvo-ftp lumvo-nodewatch lumvo-diagnose lumvo-remote)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION bin)
    endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION share/lumvo)
foreach(entry lumvo lumvo-ftp lumvo-nodewatch)
    install(FILES ${LUMVO_PACKAGING_DIR}/${entry}.desktop DESTINATION share/applications)
    install(FILES ${LUMVO_PACKAGING_DIR}/icons/${entry}.svg DESTINATION share/icons/hicolor/scalable/apps)
endforeach()
install(FILES ${LUMVO_PACKAGING_DIR}/README.Debian DESTINATION share/doc/lumvo)

set(CPACK_PACKAGE_NAME lumvo)
set(CPACK_PACKAGE_VENDOR "lumvo")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DNC suite: moves NC part programs between a workstation and CNC machines")
set(CPACK_PACKAGE_DESCRIPTION "Sends NC part programs to CNC machine tools over RS-232 (drip feed with flow control, \
XMODEM, a block protocol) and FTP, receives what machines punch out, keeps 64 machine profiles, and offers an NC \
editor, file compare and NC tools. Operators must be members of the group dialout to use serial ports.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "lumvo developers <lumvo@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The run-time libraries of what scripts/setup installs to build, as Debian 12 names them; the Qt platform
# plugins (a screen, or offscreen for command-line sends) come with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), \
libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6dbus6 (>= 6.4), libqt6printsupport6 (>= 6.4), \
libqt6serialport6 (>= 6.4), libqscintilla2-qt6-15, libcurl4, libx11-6, xdg-utils, adwaita-icon-theme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${LUMVO_PACKAGING_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
