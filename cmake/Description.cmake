# The game's description, said once in packaging/description.txt (its first line the summary,
# its second the opening paragraph) and put into the desktop entry, the metainfo, the manual page
# and the Debian package's control file, which are made from their .in templates here.
set(description_file ${CMAKE_SOURCE_DIR}/packaging/description.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description_file})
file(STRINGS ${description_file} description_lines)
list(GET description_lines 0 ZATHROWE_SUMMARY)
list(GET description_lines 1 ZATHROWE_DESCRIPTION)

# Manual pages and Debian's synopsis start in lower case.
string(SUBSTRING "${ZATHROWE_SUMMARY}" 0 1 first)
string(SUBSTRING "${ZATHROWE_SUMMARY}" 1 -1 rest)
string(TOLOWER "${first}" first)
set(ZATHROWE_SUMMARY_LOWER "${first}${rest}")

# A Debian description's lines stay within 79 columns: the paragraph wrapped at word ends.
function(zathrowe_wrap text width out)
  string(REPLACE " " ";" words "${text}")
  set(wrapped "")
  set(line "")
  foreach(word ${words})
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND wrapped "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${wrapped}${line}" PARENT_SCOPE)
endfunction()
zathrowe_wrap("${ZATHROWE_DESCRIPTION}" 76 ZATHROWE_DESCRIPTION_WRAPPED)
# The manual page: each sentence on a line of its own, wrapped within 80 columns.
string(REPLACE ". " ".;" sentences "${ZATHROWE_DESCRIPTION}")
set(ZATHROWE_DESCRIPTION_MDOC "")
foreach(sentence ${sentences})
  zathrowe_wrap("${sentence}" 76 wrapped)
  if(ZATHROWE_DESCRIPTION_MDOC STREQUAL "")
    set(ZATHROWE_DESCRIPTION_MDOC "${wrapped}")
  else()
    string(APPEND ZATHROWE_DESCRIPTION_MDOC "\n${wrapped}")
  endif()
endforeach()

set(ZATHROWE_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/zathrowe.desktop.in
  ${ZATHROWE_PACKAGING_DIR}/zathrowe.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${ZATHROWE_APP_ID}.metainfo.xml.in
  ${ZATHROWE_PACKAGING_DIR}/${ZATHROWE_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/zathrowe.6.in ${ZATHROWE_PACKAGING_DIR}/zathrowe.6 @ONLY)
