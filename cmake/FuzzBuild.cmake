# Script mode (cmake -P): configure and build the clang fuzz tree, and make each target's work corpus.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SA_SOURCE_DIR}/fuzz -B ${SA_FUZZ_BUILD} -G Ninja
                        -DCMAKE_CXX_COMPILER=${SA_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                        -DSA_SOURCE_DIR=${SA_SOURCE_DIR}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SA_FUZZ_BUILD} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz build failed")
endif()
file(GLOB targets ${SA_SOURCE_DIR}/fuzz/*/*_fuzz.cpp)
foreach(src IN LISTS targets)
  get_filename_component(target ${src} NAME_WE)
  file(MAKE_DIRECTORY ${SA_FUZZ_BUILD}/corpus/${target} ${SA_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
