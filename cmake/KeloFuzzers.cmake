# KELO_BUILD_FUZZERS=ON builds everything for libFuzzer with clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and adds the fuzz targets (kelo_add_fuzzer).
option(KELO_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)
if(KELO_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KELO_BUILD_FUZZERS needs clang (cmake --preset fuzz)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# kelo_add_fuzzer(NAME SOURCES ... LIBS ...): one libFuzzer program in bin/fuzz.
function(kelo_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kelo_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
endfunction()

# Shared libraries link with every symbol resolved, except under clang's sanitizers: their
# runtime is linked into the executable that loads the libraries.
set(KELO_LINK_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (KELO_SANITIZE OR KELO_BUILD_FUZZERS))
  set(KELO_LINK_NO_UNDEFINED "")
endif()
