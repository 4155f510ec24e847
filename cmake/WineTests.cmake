# Every test runs under Wine twice: in a 32-bit Windows prefix and in a 64-bit one.
# Tests share one fresh prefix per bitness for the run, unless they change machine-wide
# state; those ask for a PRIVATE_PREFIX of their own, copied fresh for each run. Each prefix's
# wine server is started before its first test and ended after its last (scripts/test-prefix):
# a shared prefix's by set-up and clean-up tests, a private one's by the test itself.
set(QZ_WINE_ARCHES win32 win64)
set(QZ_WINE_DIR "${CMAKE_BINARY_DIR}/wine")

# Time limits (TIMEOUT, seconds) are set per test at about three times the longest run seen on
# the shared eight-core machine and on two busy cores, and at least 90 s: Wine's first start
# in a fresh prefix alone can take tens of seconds there. Making a prefix ready (a copy, its
# server and its services started) took up to 60 s on a heavily loaded machine; a test with a
# prefix of its own gets that much more.
set(QZ_PREFIX_SETUP_TIMEOUT 240)
set(QZ_PRIVATE_PREFIX_EXTRA_TIMEOUT 60)

# qz_add_prefix_fixture(<test name> <prefix> <arch> <fixture>): the tests that copy the prefix
# and start its server before the fixture's first test, and end the server after its last.
function(qz_add_prefix_fixture name prefix arch fixture)
  add_test(NAME ${name} COMMAND "${CMAKE_SOURCE_DIR}/scripts/test-prefix" begin "${prefix}" ${arch})
  add_test(NAME ${name}-end COMMAND "${CMAKE_SOURCE_DIR}/scripts/test-prefix" end "${prefix}")
  set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT ${QZ_PREFIX_SETUP_TIMEOUT})
  set_tests_properties(${name}-end PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT ${QZ_PREFIX_SETUP_TIMEOUT})
endfunction()

foreach(arch IN LISTS QZ_WINE_ARCHES)
  qz_add_prefix_fixture(wine-prefix.${arch} "${QZ_WINE_DIR}/${arch}" ${arch} prefix-${arch})
endforeach()

# qz_add_wine_test(<name> COMMAND <target or program> [args...]
#                  [PRIVATE_PREFIX] [TIMEOUT <s>] [LABELS <labels...>]
#                  [RESOURCE_LOCK <names...>])
# RESOURCE_LOCK names shared state of a prefix (e.g. qz-user-tree for the current user's
# family tree): tests holding the same name never run at the same time in one prefix.
# A target as the command runs through the emulator wrapper; any other command (a script)
# gets the same environment and finds the wrapper in QZ_WINE_RUN. A private prefix is copied
# fresh by the test itself, whose command runs inside `test-prefix run`.
function(qz_add_wine_test name)
  cmake_parse_arguments(ARG "PRIVATE_PREFIX" "TIMEOUT" "COMMAND;LABELS;RESOURCE_LOCK" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  foreach(arch IN LISTS QZ_WINE_ARCHES)
    set(test ${name}.${arch})
    if(ARG_PRIVATE_PREFIX)
      set(prefix "${QZ_WINE_DIR}/${test}")
    else()
      set(prefix "${QZ_WINE_DIR}/${arch}")
    endif()
    set(command ${ARG_COMMAND})
    set(limit ${ARG_TIMEOUT})
    if(ARG_PRIVATE_PREFIX)
      # ctest puts the emulator before a target only where the target is the command itself.
      list(GET command 0 program)
      if(TARGET ${program})
        list(POP_FRONT command)
        list(PREPEND command "${CMAKE_SOURCE_DIR}/scripts/wine-run" "$<TARGET_FILE:${program}>")
      endif()
      list(PREPEND command "${CMAKE_SOURCE_DIR}/scripts/test-prefix" run "${prefix}" ${arch})
      math(EXPR limit "${limit} + ${QZ_PRIVATE_PREFIX_EXTRA_TIMEOUT}")
    endif()
    # A target runs through CMAKE_CROSSCOMPILING_EMULATOR (scripts/wine-run).
    add_test(NAME ${test} COMMAND ${command})
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "QZ_WINE_ARCH=${arch};QZ_WINE_PREFIX=${prefix};QZ_WINE_RUN=${CMAKE_SOURCE_DIR}/scripts/wine-run;QZ_WINE_EXIT_CODE_NOTE=1;GTEST_COLOR=no"
      TIMEOUT ${limit}
      LABELS "${arch};${ARG_LABELS}")
    if(NOT ARG_PRIVATE_PREFIX)
      set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED prefix-${arch})
    endif()
    if(ARG_RESOURCE_LOCK AND NOT ARG_PRIVATE_PREFIX)
      list(TRANSFORM ARG_RESOURCE_LOCK APPEND ".${arch}" OUTPUT_VARIABLE locks)
      set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
  endforeach()
endfunction()
