# The browser build (Emscripten): the libraries the desktop finds with pkg-config, here as
# Emscripten's own (SDL 1.2's API, OpenAL over WebAudio, OpenGL emulated on WebGL) and as the
# static ones scripts/web.sh built into ZATHROWE_WEB_LIBS, under the same target names, so that
# the libraries' own lists of links stay as they are.
set(ZATHROWE_WEB_LIBS "" CACHE PATH "Headers and static libraries built for the browser")
if(NOT EXISTS ${ZATHROWE_WEB_LIBS}/lib/libpng.a)
  message(FATAL_ERROR "ZATHROWE_WEB_LIBS must name the folder scripts/web.sh builds the libraries into")
endif()
set(ZATHROWE_WEB ${CMAKE_SOURCE_DIR}/web)

# C++ exceptions are caught in the browser too: the PNG reader reports a damaged file by one.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(zathrowe_web_target name)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} INTERFACE ${ZATHROWE_WEB_LIBS}/include)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()
zathrowe_web_target(PkgConfig::PNG ${ZATHROWE_WEB_LIBS}/lib/libpng.a ${ZATHROWE_WEB_LIBS}/lib/libz.a)
zathrowe_web_target(PkgConfig::VORBISFILE ${ZATHROWE_WEB_LIBS}/lib/libvorbisfile.a
  ${ZATHROWE_WEB_LIBS}/lib/libvorbis.a ${ZATHROWE_WEB_LIBS}/lib/libogg.a)
# OpenAL over WebAudio; the web folder's alext.h names the one extension the game asks for.
zathrowe_web_target(PkgConfig::OPENAL -lopenal)
target_include_directories(PkgConfig::OPENAL INTERFACE ${ZATHROWE_WEB}/include)
zathrowe_web_target(PkgConfig::SDL "-sUSE_SDL=1")
zathrowe_web_target(OpenGL::GL "-sLEGACY_GL_EMULATION=1")
# No threads: they would need the page served cross-origin isolated.
zathrowe_web_target(Threads::Threads)

# The page: the game as zathrowe.js, .wasm and .data (the data folder, preloaded where the
# game looks for it), beside the page and its script.
function(zathrowe_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--js-library ${ZATHROWE_WEB}/library_zathrowe.js"
    "SHELL:--pre-js ${ZATHROWE_WEB}/pre.js"
    -lidbfs.js
    -sALLOW_MEMORY_GROWTH=1
    -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=FS,ccall
    -sDISABLE_EXCEPTION_CATCHING=0)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${ZATHROWE_WEB}/library_zathrowe.js ${ZATHROWE_WEB}/pre.js)
  set(site ${CMAKE_BINARY_DIR}/site)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZATHROWE_WEB}/index.html ${ZATHROWE_WEB}/page.js
      $<TARGET_FILE_DIR:${target}>/${target}.js $<TARGET_FILE_DIR:${target}>/${target}.wasm
      $<TARGET_FILE_DIR:${target}>/${target}.data ${site}/
    VERBATIM)
endfunction()
