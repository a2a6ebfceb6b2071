# CPack's project configuration for the Debian package: the library packages the program needs,
# from dpkg-shlibdeps as CPack would find them, but with sdl12-compat first for SDL 1.2.
#
# sdl12-compat's symbols file names the classic libsdl1.2debian first, so a fresh install would
# get the classic library, which the game is not tested on. The shim first gives a fresh system
# sdl12-compat, while a system that has the classic library installed still satisfies it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(work "${CPACK_ZATHROWE_BINARY_DIR}/debian-depends")
file(MAKE_DIRECTORY "${work}/debian")
file(WRITE "${work}/debian/control" "") # dpkg-shlibdeps wants to be in a source package
execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O "${CPACK_ZATHROWE_PROGRAM}"
    "${CPACK_ZATHROWE_SERVER_PROGRAM}"
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE shlibdeps OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE shlibdeps_errors
  RESULT_VARIABLE shlibdeps_status)
if(NOT shlibdeps_status EQUAL 0 OR NOT shlibdeps MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps on ${CPACK_ZATHROWE_PROGRAM} failed: ${shlibdeps_errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" shlibdeps "${shlibdeps}")
string(REPLACE ", " ";" computed "${shlibdeps}")

set(depends "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
foreach(dependency IN LISTS computed)
  if(dependency MATCHES "libsdl1\\.2")
    # The classic library keeps the version dpkg-shlibdeps asked of it.
    set(classic_version "")
    if(dependency MATCHES "libsdl1\\.2debian( \\([^)]*\\))")
      set(classic_version "${CMAKE_MATCH_1}")
    endif()
    set(dependency "libsdl1.2-compat-shim | libsdl1.2debian${classic_version}")
  endif()
  string(APPEND depends ", ${dependency}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
