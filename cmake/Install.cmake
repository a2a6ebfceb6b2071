# Installing the game (the program, its data, and what a desktop needs to list and show it) and
# the Debian package made from that installation.
#
# Every destination is relative to the prefix, so DESTDIR staging and a prefix moved elsewhere
# both work: the program finds its data through ZATHROWE_DATA_FROM_PROGRAM, the same relative
# path from the program's folder, never through an absolute one.
# Debian's layout: -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games
# -DCMAKE_INSTALL_DATADIR=share/games (scripts/package.sh).

set(ZATHROWE_APP_ID io.github.zathrowe.Zathrowe)
set(ZATHROWE_HOMEPAGE https://github.com/zathrowe/zathrowe)
set(ZATHROWE_MAINTAINER "The Zathrowe developers <zathrowe@zathrowe.github.io>" CACHE STRING
  "Maintainer named in the Debian package")
option(ZATHROWE_DEBIAN_PACKAGE
  "Install as the Debian package wants it: copyright, changelog, compressed manual page, stripped program" OFF)

# Desktop entries, metainfo, icons and manual pages go where desktops and man look for them, below
# the shared data root, even when the game's own data goes elsewhere: Debian puts a game's data
# below share/games, but its desktop entry still in share/applications.
set(ZATHROWE_INSTALL_SHARE_DIR ${CMAKE_INSTALL_DATAROOTDIR})

include(${CMAKE_SOURCE_DIR}/cmake/Description.cmake)

install(TARGETS zathrowe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The world's score table beside the game, and its service for systemd, which names the program
# where this installation puts it.
install(TARGETS zathrowe-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
configure_file(${CMAKE_SOURCE_DIR}/packaging/zathrowe-server.service.in
  ${CMAKE_BINARY_DIR}/packaging/zathrowe-server.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/zathrowe-server.service DESTINATION lib/systemd/system)

# The files the data check knows; nothing else of the source tree is read at run time.
file(GLOB ZATHROWE_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.png ${CMAKE_SOURCE_DIR}/data/*.ogg)
install(FILES ${ZATHROWE_DATA_FILES} DESTINATION ${ZATHROWE_INSTALL_DATA_DIR})

# The desktop entry is named by the application's id, which the metainfo's launchable names.
install(FILES ${ZATHROWE_PACKAGING_DIR}/zathrowe.desktop
  DESTINATION ${ZATHROWE_INSTALL_SHARE_DIR}/applications RENAME ${ZATHROWE_APP_ID}.desktop)
install(FILES ${ZATHROWE_PACKAGING_DIR}/${ZATHROWE_APP_ID}.metainfo.xml
  DESTINATION ${ZATHROWE_INSTALL_SHARE_DIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}x${size}/zathrowe.png
    DESTINATION ${ZATHROWE_INSTALL_SHARE_DIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

if(ZATHROWE_DEBIAN_PACKAGE)
  # Stripped as dh_strip strips: the compiler's notes and version comments go too.
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
    --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zathrowe\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zathrowe-server\"
    COMMAND_ERROR_IS_FATAL ANY)")
  # Debian ships manual pages and changelogs compressed, without a time stamp in the gzip header
  # (-n) so that the same sources give the same package.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(compressed ${CMAKE_BINARY_DIR}/packaging)
  add_custom_command(OUTPUT ${compressed}/zathrowe.6.gz ${compressed}/zathrowe-server.6.gz ${compressed}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
    COMMAND ${GZIP_PROGRAM} -9n -c ${ZATHROWE_PACKAGING_DIR}/zathrowe.6 > ${compressed}/zathrowe.6.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/packaging/zathrowe-server.6 > ${compressed}/zathrowe-server.6.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${compressed}/changelog.gz
    DEPENDS ${ZATHROWE_PACKAGING_DIR}/zathrowe.6 ${CMAKE_SOURCE_DIR}/packaging/zathrowe-server.6
      ${CMAKE_SOURCE_DIR}/packaging/debian/changelog)
  add_custom_target(zathrowe_compressed_docs ALL DEPENDS ${compressed}/zathrowe.6.gz
    ${compressed}/zathrowe-server.6.gz ${compressed}/changelog.gz)
  install(FILES ${compressed}/zathrowe.6.gz ${compressed}/zathrowe-server.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${compressed}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
    DESTINATION ${ZATHROWE_INSTALL_SHARE_DIR}/doc/zathrowe)
else()
  install(FILES ${ZATHROWE_PACKAGING_DIR}/zathrowe.6 ${CMAKE_SOURCE_DIR}/packaging/zathrowe-server.6
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# ---- the Debian package ----------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zathrowe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zathrowe developers")
set(CPACK_PACKAGE_CONTACT ${ZATHROWE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ZATHROWE_SUMMARY_LOWER}")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${ZATHROWE_DESCRIPTION_WRAPPED}
.
Eat piranhas from the front, where quick successive eats double the points,
and dodge or dive under everything else. Eight lives, one more for every
thousand points, and a table of the eight best scores.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZATHROWE_HOMEPAGE})
# The library packages come from what the program links, found by dpkg-shlibdeps in
# cmake/DebianDepends.cmake, which puts sdl12-compat first; SDL opens libGL for the window's
# OpenGL context only at run time, out of dpkg-shlibdeps's sight.
# libcurl4 is opened by the game at its first request to a server, not linked, so that
# dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libcurl4")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/DebianDepends.cmake)
# Where the build puts the game and the server, both of whose libraries the package needs.
set(CPACK_ZATHROWE_PROGRAM ${CMAKE_BINARY_DIR}/zathrowe)
set(CPACK_ZATHROWE_SERVER_PROGRAM ${CMAKE_BINARY_DIR}/zathrowe-server)
set(CPACK_ZATHROWE_BINARY_DIR ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
