# SPDX-License-Identifier: MIT
# What a device program wrote between its "begin" line and its "end" line,
# both kept (an emulator adds lines of its own around them), into
# `result`; a run that did not reach its end stops the test, naming `label`.
function(program_output label output result)
  string(FIND "${output}" "begin\n" start)
  string(FIND "${output}" "end\n" stop REVERSE)
  if(start EQUAL -1 OR stop EQUAL -1 OR stop LESS start)
    message(FATAL_ERROR "${label}: the program did not run to its end:\n${output}")
  endif()
  math(EXPR length "${stop} + 4 - ${start}")
  string(SUBSTRING "${output}" ${start} ${length} drawn)
  set(${result} "${drawn}" PARENT_SCOPE)
endfunction()

# Stops the test when a program's `drawn` output is not `expected`: both are
# kept in `folder` as LABEL.drawn and LABEL.expected, and the message says
# `difference` and where to compare them.
function(expect_program_output label drawn expected difference folder)
  if(NOT drawn STREQUAL expected)
    file(WRITE ${folder}/${label}.drawn "${drawn}")
    file(WRITE ${folder}/${label}.expected "${expected}")
    message(FATAL_ERROR "${label}: ${difference}: compare "
                        "${folder}/${label}.drawn with ${folder}/${label}.expected")
  endif()
endfunction()
