# Writes a file's bytes as a C++ array definition, run at build time by cmake -P:
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -DHEADER=subsystem/header.h -P EmbedFile.cmake
# The header declares `extern const uint8_t SYMBOL[]` and `extern const uint32_t SYMBOLSize`,
# which gives the definitions external linkage.
foreach(required INPUT OUTPUT SYMBOL HEADER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "EmbedFile: ${required} is not set")
  endif()
endforeach()

file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line keeps the generated file readable in a diff or a debugger.
set(bytes "")
foreach(start RANGE 0 ${digits} 32)
  string(SUBSTRING "${hex}" ${start} 32 line)
  if(line)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
    string(APPEND bytes "    ${line}\n")
  endif()
endforeach()
get_filename_component(source_name ${INPUT} NAME)
file(WRITE ${OUTPUT}.new
  "// The ${size} bytes of ${source_name}, put here by the build (cmake/EmbedFile.cmake).\n"
  "#include \"${HEADER}\"\n\n"
  "const uint8_t ${SYMBOL}[] = {\n${bytes}};\n"
  "const uint32_t ${SYMBOL}Size = ${size};\n")
# Rewriting an unchanged file would rebuild and relink for nothing.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
