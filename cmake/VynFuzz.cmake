# vyn_add_fuzz_target(NAME SOURCES src... LIBS lib... CORPUS dir)
#
# Every fuzz target is a LLVMFuzzerTestOneInput function.  It is always built
# into a replay program that feeds each file of the seed corpus to it once,
# registered as a test, so that every stored input stays a regression test
# with any compiler.  With clang the same source is also linked against
# libFuzzer as NAME_fuzzer for real fuzzing sessions.
set(VYN_FUZZ_REPLAY_MAIN "${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.c")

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
  endif()
endfunction()
