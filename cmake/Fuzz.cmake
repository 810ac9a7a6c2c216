# The fuzz targets build with clang in a second, small build tree (the main build stays on g++);
# CTest runs each target for a few seconds.
find_program(SA_CLANGXX clang++)
if(SA_CLANGXX)
  set(SA_FUZZ_BUILD ${CMAKE_BINARY_DIR}/fuzz-build)
  add_test(NAME fuzz.build
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/fuzz -B ${SA_FUZZ_BUILD} -G Ninja
            -DCMAKE_CXX_COMPILER=${SA_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
            -DSA_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} --build ${SA_FUZZ_BUILD} -j
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SA_FUZZ_BUILD}/corpus)
  set_tests_properties(fuzz.build PROPERTIES FIXTURES_SETUP fuzz TIMEOUT 900)
  file(GLOB SA_FUZZ_TARGETS ${CMAKE_SOURCE_DIR}/fuzz/*/*_fuzz.cpp)
  foreach(src IN LISTS SA_FUZZ_TARGETS)
    get_filename_component(target ${src} NAME_WE)
    add_test(NAME fuzz.${target}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${SA_FUZZ_BUILD}/corpus/${target}
      COMMAND ${SA_FUZZ_BUILD}/${target} -max_total_time=10 -rss_limit_mb=2048
              ${SA_FUZZ_BUILD}/corpus/${target} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target})
    set_tests_properties(fuzz.${target} PROPERTIES FIXTURES_REQUIRED fuzz TIMEOUT 120)
  endforeach()
else()
  message(STATUS "clang++ not found: fuzz targets are not built")
endif()
