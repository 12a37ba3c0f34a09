# SPDX-License-Identifier: MIT
# manual_names(TOOL SECTION OUT): the names of the entries that
# cellpack_manual (${MANUAL}) lists for one section of a tool's manual page
# (diagnostics or warnings), as a list in OUT.
function(manual_names tool section out)
  execute_process(COMMAND "${MANUAL}" --names ${tool} ${section}
    OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${MANUAL} --names ${tool} ${section} failed (${status})")
  endif()
  string(STRIP "${listed}" listed)
  string(REPLACE "\n" ";" names "${listed}")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
