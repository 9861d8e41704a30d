# Fails when a test program lists a parameterised test that is not named by what its
# parameter is: one numbered by its place in the list (".../0"), or whose parameter
# GoogleTest can print only as its raw bytes ("24-byte object <43-57 ...>", padding
# included, which changes from one build to the next). Such a test is named by a name
# generator in INSTANTIATE_TEST_SUITE_P and its parameter shown by a PrintTo.
#
# Run as: cmake -DPROGRAMS=<program|program|...> -P check_test_names.cmake

string(REPLACE "|" ";" programs "${PROGRAMS}")
if(NOT programs)
  message(FATAL_ERROR "PROGRAMS names no test program")
endif()
set(found "")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${program} --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${status}): ${errors}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  get_filename_component(name ${program} NAME)
  set(suite "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^ ")
      string(REGEX REPLACE "\\. *(#.*)?$" "" suite "${line}")
    elseif(line MATCHES "GetParam\\(\\) = ")
      string(STRIP "${line}" line)
      string(REGEX REPLACE " +#.*" "" test "${line}")
      string(REGEX REPLACE ".*GetParam\\(\\) = " "" parameter "${line}")
      set(faults "")
      if(test MATCHES "/[0-9]+$")
        list(APPEND faults "numbered")
      endif()
      if(parameter MATCHES "-byte object <")
        list(APPEND faults "shown as raw bytes: ${parameter}")
      endif()
      if(faults)
        string(REPLACE ";" ", " faults "${faults}")
        string(APPEND found "\n  ${name}: ${suite}.${test} (${faults})")
      endif()
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Parameterised tests not named by what their parameter is (give "
                      "INSTANTIATE_TEST_SUITE_P a name generator and the parameter a PrintTo):"
                      "${found}")
endif()
