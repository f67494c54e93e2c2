# Installation where Linux programs go, and a Debian package of it. The programs stand side by side in bin/
# (they find each other beside the running executable) and find their data in ../share/lumvo.
set(LUMVO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(LUMVO_PROGRAMS lumvo lumvo-ftp lumvo-nodewatch lumvo-diagnose lumvo-remote)

foreach(program IN LISTS LUMVO_PROGRAMS)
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
# The licence, as Debian's machine-readable copyright file.
install(FILES ${LUMVO_PACKAGING_DIR}/copyright DESTINATION share/doc/lumvo)
# The lintian warnings the package keeps, each with its reason.
install(FILES ${LUMVO_PACKAGING_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME lumvo)

# The manual pages and the changelog go in gzipped, as Debian keeps them (-n: no name or time stamp inside, so the
# same text gives the same bytes). Made when CMake configures, so that an install never lacks them.
set(LUMVO_GZIPPED_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${LUMVO_GZIPPED_DIR})
function(lumvo_gzipped source target)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    execute_process(COMMAND gzip -9 -n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${source}")
    endif()
endfunction()
foreach(program IN LISTS LUMVO_PROGRAMS)
    lumvo_gzipped(${LUMVO_PACKAGING_DIR}/man/${program}.1 ${LUMVO_GZIPPED_DIR}/${program}.1.gz)
    install(FILES ${LUMVO_GZIPPED_DIR}/${program}.1.gz DESTINATION share/man/man1)
endforeach()
lumvo_gzipped(${LUMVO_PACKAGING_DIR}/changelog ${LUMVO_GZIPPED_DIR}/changelog.Debian.gz)
install(FILES ${LUMVO_GZIPPED_DIR}/changelog.Debian.gz DESTINATION share/doc/lumvo)

# The package's version is the changelog's latest entry: the project's version and the package revision.
file(STRINGS ${LUMVO_PACKAGING_DIR}/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^lumvo \\(([^-)]+)-([^)]+)\\)")
    message(FATAL_ERROR "packaging/changelog: the first line is no entry \"lumvo (VERSION-REVISION) ...\": ${latest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog names version ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

set(CPACK_PACKAGE_NAME lumvo)
set(CPACK_PACKAGE_VENDOR "lumvo")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DNC suite: moves NC part programs between a workstation and CNC machines")
set(CPACK_PACKAGE_DESCRIPTION "Sends NC part programs to CNC machine tools over RS-232 (drip feed with flow
control, XMODEM, a block protocol) and FTP, receives what machines punch out,
keeps 64 machine profiles, and offers an NC editor, file compare and NC tools.
Operators must be members of the group dialout to use serial ports.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "lumvo developers <dev@lumvo.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link, as dpkg-shlibdeps finds them (the Qt platform plugins, a screen or offscreen
# for command-line sends, come with libqt6gui6), and what they start: the desktop opener for documents and help
# pages, and the icon theme for the commands' icons where the desktop has none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, adwaita-icon-theme")
# The programs go in stripped; their debug information (line tables) stays with the build tree's programs. (The
# dbgsym package that CPack makes lists the build folder's paths in its md5sums, so there is none.)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${LUMVO_PACKAGING_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
