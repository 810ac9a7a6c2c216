# The fuzz targets build with clang in a second, small build tree (the main build stays on g++);
# CTest runs each target for a few seconds. Only added once some area has a fuzz target.
find_program(SA_CLANGXX clang++)
file(GLOB SA_FUZZ_TARGETS ${CMAKE_SOURCE_DIR}/fuzz/*/*_fuzz.cpp)
if(SA_CLANGXX AND SA_FUZZ_TARGETS)
  set(SA_FUZZ_BUILD ${CMAKE_BINARY_DIR}/fuzz-build)
  add_test(NAME fuzz.build
    COMMAND ${CMAKE_COMMAND} -DSA_CLANGXX=${SA_CLANGXX} -DSA_SOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DSA_FUZZ_BUILD=${SA_FUZZ_BUILD} -P ${CMAKE_SOURCE_DIR}/cmake/FuzzBuild.cmake)
  set_tests_properties(fuzz.build PROPERTIES FIXTURES_SETUP fuzz TIMEOUT 900)
  foreach(src IN LISTS SA_FUZZ_TARGETS)
    get_filename_component(target ${src} NAME_WE)
    add_test(NAME fuzz.${target}
      COMMAND ${SA_FUZZ_BUILD}/${target} -max_total_time=10 -rss_limit_mb=2048
              ${SA_FUZZ_BUILD}/corpus/${target} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target})
    set_tests_properties(fuzz.${target} PROPERTIES FIXTURES_REQUIRED fuzz TIMEOUT 120)
  endforeach()
elseif(NOT SA_CLANGXX)
  message(STATUS "clang++ not found: fuzz targets are not built")
endif()
