# vyn_add_fuzz_target(NAME SOURCES src... LIBS lib... CORPUS dir)
#
# Every fuzz target is a LLVMFuzzerTestOneInput function.  It is always built
# into a replay program that feeds each file of the seed corpus to it once,
# registered as a test, so that every stored input stays a regression test
# with any compiler.  With clang the same source is also linked against
# libFuzzer as NAME_fuzzer for real fuzzing sessions.
#
# VYN_FUZZ (clang only, off by default) instruments every target for
# coverage, the libraries included, so that libFuzzer sees the paths taken
# inside them and not only inside the small target sources.  Each target's
# name and corpus folder are listed in fuzz-targets.txt of the build folder
# for scripts/fuzz.
set(VYN_FUZZ_REPLAY_MAIN "${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.c")

option(VYN_FUZZ "Instrument all code for coverage-guided fuzzing (clang only)" OFF)
if(VYN_FUZZ)
  if(NOT CMAKE_C_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VYN_FUZZ needs clang for C and C++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
set(VYN_FUZZ_MANIFEST "${CMAKE_BINARY_DIR}/fuzz-targets.txt")
file(WRITE "${VYN_FUZZ_MANIFEST}" "")

function(vyn_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_replay ${F_SOURCES} ${VYN_FUZZ_REPLAY_MAIN})
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  if(VYN_BUILD_TESTS)
    add_test(NAME fuzz_replay_${name}
             COMMAND ${name}_replay ${F_CORPUS})
  endif()
  if(CMAKE_C_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name}_fuzzer ${F_SOURCES})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${F_LIBS})
    file(APPEND "${VYN_FUZZ_MANIFEST}" "${name}_fuzzer\t${F_CORPUS}\n")
  endif()
endfunction()
