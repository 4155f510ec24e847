# A few stand-in tools exist as 64-bit Windows programs too. The main build targets i686, so
# these are compiled by one direct call of the x86-64 cross compiler each, with the options of
# the main build; the compiler writes the headers it read into a dependency file, so a changed
# header rebuilds them.
set(QZ_X64_CXX x86_64-w64-mingw32-g++-posix CACHE STRING "x86-64 mingw C++ compiler")
set(QZ_X64_RC x86_64-w64-mingw32-windres CACHE STRING "x86-64 mingw resource compiler")

# qz_add_x64_binary(<name> <output file> SOURCES <file> [LIBS <libs...>] [FLAGS <flags...>]
#                   [INCLUDES <folders...>])
# Builds <output file> (an .exe or .dll, by its suffix) and a target <name> for it. One source
# file each: the compiler's dependency file covers only the last source of a call.
function(qz_add_x64_binary name output)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FLAGS;INCLUDES" ${ARGN})
  set(srcs)
  foreach(s IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE abs)
    list(APPEND srcs "${abs}")
  endforeach()
  list(LENGTH srcs source_count)
  if(NOT source_count EQUAL 1)
    message(FATAL_ERROR "qz_add_x64_binary(${name}): one source file, not ${source_count}")
  endif()
  set(incs)
  foreach(i IN LISTS ARG_INCLUDES)
    list(APPEND incs "-I${i}")
  endforeach()
  set(kind)
  if(output MATCHES "\\.dll$")
    set(kind -shared)
  endif()
  list(TRANSFORM QZ_COMPILE_DEFINITIONS PREPEND "-D" OUTPUT_VARIABLE defines)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(config_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${QZ_X64_CXX} -std=c++20 ${config_flags} ${QZ_COMPILE_OPTIONS} ${defines}
            -MMD -MF "${output}.d"
            ${kind} ${ARG_FLAGS} ${incs} ${srcs} -o "${output}"
            -static -static-libgcc -static-libstdc++ ${ARG_LIBS}
    DEPENDS ${srcs}
    DEPFILE "${output}.d"
    COMMENT "x86-64: ${output}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${output}")
endfunction()
