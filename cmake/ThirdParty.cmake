# zlib from Debian's mingw package, minizip from Debian's zlib source package (fetched by the
# set-up script into the cache), GoogleTest from /usr/src/googletest, all for the target.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

set(QZ_ZLIB_SRC "$ENV{QZ_ZLIB_SRC}" CACHE PATH "Debian's zlib source tree (contrib/minizip)")
if(NOT EXISTS "${QZ_ZLIB_SRC}/contrib/minizip/unzip.c")
  message(FATAL_ERROR "minizip sources not found in '${QZ_ZLIB_SRC}': run scripts/setup.sh")
endif()
set(minizip_dir "${QZ_ZLIB_SRC}/contrib/minizip")
add_library(minizip STATIC
  "${minizip_dir}/unzip.c" "${minizip_dir}/ioapi.c" "${minizip_dir}/iowin32.c")
target_include_directories(minizip SYSTEM PUBLIC "${minizip_dir}")
target_compile_options(minizip PRIVATE -w)
target_link_libraries(minizip PUBLIC ZLIB::ZLIB)

set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
