# A few stand-in tools exist as 64-bit Windows programs too. The main build targets i686, so
# these are compiled by one direct call of the x86-64 cross compiler each.
set(QZ_X64_CXX x86_64-w64-mingw32-g++-posix CACHE STRING "x86-64 mingw C++ compiler")
set(QZ_X64_RC x86_64-w64-mingw32-windres CACHE STRING "x86-64 mingw resource compiler")

# qz_add_x64_binary(<name> <output file> SOURCES <files...> [LIBS <libs...>] [FLAGS <flags...>])
# Builds <output file> (an .exe or .dll, by its suffix) and a target <name> for it.
function(qz_add_x64_binary name output)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FLAGS;INCLUDES" ${ARGN})
  set(srcs)
  foreach(s IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE abs)
    list(APPEND srcs "${abs}")
  endforeach()
  set(incs)
  foreach(i IN LISTS ARG_INCLUDES)
    list(APPEND incs "-I${i}")
  endforeach()
  set(kind)
  if(output MATCHES "\\.dll$")
    set(kind -shared)
  endif()
  add_custom_command(OUTPUT "${output}"
    COMMAND ${QZ_X64_CXX} -std=c++20 -O2 -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0601
            ${kind} ${ARG_FLAGS} ${incs} ${srcs} -o "${output}"
            -static -static-libgcc -static-libstdc++ ${ARG_LIBS}
    DEPENDS ${srcs}
    COMMENT "x86-64: ${output}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${output}")
endfunction()
