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
