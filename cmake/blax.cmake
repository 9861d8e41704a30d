# Shared helpers for the folders' CMakeLists.

# blax_add_test(NAME name SOURCES a.cpp b.cpp LIBS blax_x blax_y)
# A GoogleTest executable whose tests CTest runs one by one.
function(blax_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT BLAX_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main
                                          GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE
    BLAX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" BLAX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # NO_PRETTY_VALUES: CTest lists a parameterised test by the name its run prints, not with
  # the printed parameter pasted in.
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "BLAX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY BLAX_TEST_PROGRAMS ${T_NAME})
endfunction()

# blax_add_fuzzer(NAME name SOURCES a.cpp LIBS blax_x)
# A libFuzzer target, built only with BLAX_FUZZ (clang). .ci/run finds every fuzzer in
# ${PROJECT_BINARY_DIR}/fuzzers and runs each for a bounded time. Every target is named for
# what it feeds, ending in _fuzz, as its source is (key_decoder_fuzz, key_decoder_fuzz.cpp).
function(blax_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT F_NAME MATCHES "_fuzz$")
    message(FATAL_ERROR "fuzz target ${F_NAME}: name it <what it feeds>_fuzz")
  endif()
  if(NOT BLAX_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                             ${PROJECT_BINARY_DIR}/fuzzers)
  set_property(GLOBAL APPEND PROPERTY BLAX_FUZZERS ${F_NAME})
endfunction()

# blax_library(name folder-sources...): a static library of one folder, included from the
# repository root so that headers are reached as "records/real6.h".
function(blax_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# blax_folder_library(name LIBS deps... [EXCLUDE files...]): a library of every .cpp of the
# current folder but the excluded ones; it joins the build once the folder has a source file.
function(blax_folder_library name)
  cmake_parse_arguments(L "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    blax_library(${name} ${sources})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  if(L_LIBS)
    if(sources)
      target_link_libraries(${name} PUBLIC ${L_LIBS})
    else()
      target_link_libraries(${name} INTERFACE ${L_LIBS})
    endif()
  endif()
endfunction()

# blax_add_child_folders(): adds every subfolder of the current folder that has a
# CMakeLists.txt, in name order.
macro(blax_add_child_folders)
  file(GLOB _blax_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _blax_children)
  foreach(_blax_child ${_blax_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_blax_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_blax_child}/CMakeLists.txt)
      add_subdirectory(${_blax_child})
    endif()
  endforeach()
endmacro()

# The source and build folders are mapped out of the programs (their debug information,
# __FILE__ and so their Build IDs), so that the same sources make the same package from any
# folder. GCC takes the last prefix that matches: the build folder, often inside the
# source folder, comes last.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/usr/src/blax
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=/usr/src/blax/build)
