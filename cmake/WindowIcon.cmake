# The window's icon: the 48x48 desktop icon's PNG bytes compiled into the game, so that the
# window shows it wherever the game was started from, with no file to find.
set(ZATHROWE_WINDOW_ICON ${CMAKE_SOURCE_DIR}/packaging/icons/48x48/zathrowe.png)
set(window_icon_source ${CMAKE_BINARY_DIR}/generated/window_icon_png.cpp)
add_custom_command(OUTPUT ${window_icon_source}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${ZATHROWE_WINDOW_ICON} -DOUTPUT=${window_icon_source}
    -DSYMBOL=windowIconPng -DHEADER=app/app.h -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  DEPENDS ${ZATHROWE_WINDOW_ICON} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  COMMENT "Putting the window icon into the program"
  VERBATIM)
target_sources(zathrowe_app PRIVATE ${window_icon_source})
