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
# JSON, for the world table's answers: the desktop's header-only library, its folder alone (never
# the rest of the system's headers) made reachable through a link of the build's own.
set(json_root ${CMAKE_BINARY_DIR}/include/json)
file(MAKE_DIRECTORY ${json_root})
file(CREATE_LINK /usr/include/nlohmann ${json_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${json_root})

# The music's files, as the table of data files marks them (DataRole::Music): the page fetches
# them after the first picture, so that the title does not wait for the largest download; the
# game checks them when they come.
set(datacheck ${CMAKE_SOURCE_DIR}/src/store/datacheck.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${datacheck})
# A row is read whole, between its braces, so that the formatter may wrap it where it likes.
file(READ ${datacheck} datacheck_text)
string(REGEX MATCHALL "{[^{}]*\\.name = \"[^\"]+\"[^{}]*DataRole::Music[^{}]*}" music_rows "${datacheck_text}")
set(ZATHROWE_MUSIC_FILES "")
foreach(row ${music_rows})
  string(REGEX REPLACE ".*\\.name = \"([^\"]+)\".*" "\\1" name "${row}")
  list(APPEND ZATHROWE_MUSIC_FILES ${name})
endforeach()
if(NOT ZATHROWE_MUSIC_FILES)
  message(FATAL_ERROR "no row of ${datacheck} is marked DataRole::Music as this file reads them")
endif()

# The offline worker keeps the music's files with the rest of the site.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZATHROWE_WEB}/offline.js)
file(READ ${ZATHROWE_WEB}/offline.js offline_worker)
set(music_urls "")
foreach(name ${ZATHROWE_MUSIC_FILES})
  list(APPEND music_urls "'data/${name}'")
endforeach()
string(REPLACE ";" ", " music_urls "${music_urls}")
string(REPLACE "/*music*/[]" "[${music_urls}]" offline_worker "${offline_worker}")
file(WRITE ${CMAKE_BINARY_DIR}/offline.js "${offline_worker}")

# The page: the game as zathrowe.js, .wasm and .data (the data folder but the music, preloaded
# where the game looks for it), beside the page and its script, and the music in the site's
# data folder.
function(zathrowe_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  set(music_options "")
  set(music_paths "")
  foreach(name ${ZATHROWE_MUSIC_FILES})
    list(APPEND music_options "SHELL:--exclude-file */data/${name}")
    list(APPEND music_paths ${CMAKE_SOURCE_DIR}/data/${name})
  endforeach()
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    ${music_options}
    "SHELL:--js-library ${ZATHROWE_WEB}/library_zathrowe.js"
    "SHELL:--pre-js ${ZATHROWE_WEB}/pre.js"
    -lidbfs.js
    -sALLOW_MEMORY_GROWTH=1
    -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=FS,ccall
    -sDISABLE_EXCEPTION_CATCHING=0
    # The requests to the world's table: Emscripten's fetch, in memory only (not its own cache
    # in IndexedDB, which the page would wait for at start-up).
    -sFETCH=1
    -sFETCH_SUPPORT_INDEXEDDB=0)
  # The page's files too: the site is copied together after each link, so a change to any of
  # them links again rather than leave the old copy in the site.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${ZATHROWE_WEB}/library_zathrowe.js ${ZATHROWE_WEB}/pre.js ${ZATHROWE_WEB}/index.html
    ${ZATHROWE_WEB}/page.js ${ZATHROWE_WEB}/manifest.webmanifest ${ZATHROWE_WEB}/offline.js
    ${music_paths})
  set(site ${CMAKE_BINARY_DIR}/site)
  # The page, its script, the manifest with the desktop's icons, and the offline worker.
  set(icons ${CMAKE_SOURCE_DIR}/packaging/icons)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}/icons ${site}/data
    COMMAND ${CMAKE_COMMAND} -E copy ${music_paths} ${site}/data/
    COMMAND ${CMAKE_COMMAND} -E copy ${ZATHROWE_WEB}/index.html ${ZATHROWE_WEB}/page.js
      ${ZATHROWE_WEB}/manifest.webmanifest ${CMAKE_BINARY_DIR}/offline.js
      $<TARGET_FILE_DIR:${target}>/${target}.js $<TARGET_FILE_DIR:${target}>/${target}.wasm
      $<TARGET_FILE_DIR:${target}>/${target}.data ${site}/
    COMMAND ${CMAKE_COMMAND} -E copy ${icons}/64x64/zathrowe.png ${site}/icons/64x64.png
    COMMAND ${CMAKE_COMMAND} -E copy ${icons}/128x128/zathrowe.png ${site}/icons/128x128.png
    COMMAND ${CMAKE_COMMAND} -E copy ${icons}/256x256/zathrowe.png ${site}/icons/256x256.png
    VERBATIM)
endfunction()
