# cmake -DPROGRAM=<a gtest program> -P named_rows.cmake
# (registered as the test <program>.named_rows by mirukaru_named_rows() in tests/CMakeLists.txt)
#
# Fails unless two listings of the program's tests (--gtest_list_tests) are the same and every
# parameterised row prints as its own name ("Row  # GetParam() = Row"), never as raw bytes.
cmake_policy(VERSION 3.25)
if(NOT PROGRAM)
  message(FATAL_ERROR "PROGRAM not given")
endif()

foreach(run first second)
  execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE ${run} ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}): ${errors}")
  endif()
endforeach()
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two listings differ:\n${first}\n---\n${second}")
endif()

string(REPLACE ";" "\\;" listing "${first}")
string(REPLACE "\n" ";" lines "${listing}")
set(problems "")
set(rows 0)
foreach(line IN LISTS lines)
  if(line MATCHES "GetParam\\(\\) = ")
    math(EXPR rows "${rows} + 1")
    if(NOT line MATCHES "^  ([^ ]+/)?([A-Za-z0-9_]+)  # GetParam\\(\\) = ([^\n]*)$"
       OR NOT CMAKE_MATCH_2 STREQUAL CMAKE_MATCH_3)
      string(APPEND problems "\n  ${line}")
    endif()
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "rows that do not print as their name:${problems}")
endif()
message(STATUS "${rows} rows, each printed as its name; the listing is stable")
