# Constant byte blocks carried inside a program's image (the payload archive, the tools,
# the driver package...). The bytes are assembled in with .incbin, so even megabytes cost
# no compile time; the block is reached as a span through a generated header.
#
# qz_embed_blob(<target> <name> <file> [DEPENDS <targets or files...>])
#   adds the block <name> to <target>; code includes "blob_<name>.h" and calls
#   qz::blobs::<name>(), a std::span<const std::uint8_t> over the file's bytes.
function(qz_embed_blob target name file)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(dir "${CMAKE_BINARY_DIR}/blobs")
  set(header "${dir}/blob_${name}.h")
  set(source "${dir}/blob_${name}.cpp")
  file(WRITE "${header}.in" "// Generated: the embedded block '${name}'.
#pragma once
#include <cstdint>
#include <span>
namespace qz::blobs {
std::span<const std::uint8_t> ${name}();
}
")
  configure_file("${header}.in" "${header}" COPYONLY)
  # i686 C symbols carry a leading underscore.
  file(WRITE "${source}.in" "// Generated: the embedded block '${name}'.
#include \"blob_${name}.h\"
__asm__(\".section .rdata,\\\"dr\\\"\\n\"
        \".balign 16\\n\"
        \".globl _qz_blob_${name}_begin\\n_qz_blob_${name}_begin:\\n\"
        \".incbin \\\"${file}\\\"\\n\"
        \".globl _qz_blob_${name}_end\\n_qz_blob_${name}_end:\\n\"
        \".text\\n\");
extern \"C\" const std::uint8_t qz_blob_${name}_begin[];
extern \"C\" const std::uint8_t qz_blob_${name}_end[];
namespace qz::blobs {
std::span<const std::uint8_t> ${name}() {
    return {qz_blob_${name}_begin, static_cast<std::size_t>(qz_blob_${name}_end - qz_blob_${name}_begin)};
}
}
")
  configure_file("${source}.in" "${source}" COPYONLY)
  target_sources(${target} PRIVATE "${source}")
  target_include_directories(${target} PUBLIC "${dir}")
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${file}")
  if(ARG_DEPENDS)
    add_custom_target(${target}_blob_${name}_deps DEPENDS ${ARG_DEPENDS})
    add_dependencies(${target} ${target}_blob_${name}_deps)
  endif()
endfunction()
