# SPDX-License-Identifier: MIT
# run(COMMAND ARGS...) for the tests written as CMake scripts: runs one step,
# stops the test with the step's command line and output when it fails, and
# leaves its output in `run_output`. The step runs in `run_directory` when
# the script has set one.
function(run)
  set(where)
  if(DEFINED run_directory)
    set(where WORKING_DIRECTORY ${run_directory})
  endif()
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out
    ${where})
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()
