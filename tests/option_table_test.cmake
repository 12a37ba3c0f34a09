# SPDX-License-Identifier: MIT
# The option tables' enum is what keeps an option lookup from going wrong
# quietly: option_table_snippet.cpp must compile as it stands, and must not
# compile with its rows out of their enum's order or with an option looked
# up by a string.
#
#   cmake -DCXX=... -DSOURCE_DIR=... -P option_table_test.cmake
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

set(compile ${CXX} -std=c++20 -fsyntax-only -I${SOURCE_DIR}/src
    ${SOURCE_DIR}/tests/option_table_snippet.cpp)
run(${compile})
foreach(slip SLIP_ORDER SLIP_STRING)
  execute_process(COMMAND ${compile} -D${slip} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "option_table_snippet.cpp compiled with ${slip}")
  endif()
endforeach()
