# SPDX-License-Identifier: MIT
# Runs cellpack for cellpack_add_sheet at build time, in script mode:
#   cmake -DCELLPACK=... -DSHEET=... -DSOURCE=... -DHEADER=... [-DNAME=...] [-DSTRICT=ON]
#         -DLOG=... -P CellpackRunSheet.cmake
# The report and every message go to LOG, never to the build's output; on
# failure the build stops with cellpack's own messages and the path of LOG.
# Warnings are shown on success.
set(arguments --format=c "--header=${HEADER}")
if(NAME)
  list(APPEND arguments "--name=${NAME}")
endif()
if(STRICT)
  list(APPEND arguments --strict)
endif()
execute_process(
  COMMAND "${CELLPACK}" ${arguments} -- "${SHEET}" "${SOURCE}"
  RESULT_VARIABLE status
  OUTPUT_FILE "${LOG}"
  ERROR_FILE "${LOG}")

file(STRINGS "${LOG}" messages REGEX "^cellpack: ")
list(JOIN messages "\n  " messages)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cellpack could not pack the cell sheet '${SHEET}' (exit status ${status}):\n"
                      "  ${messages}\nIts whole report is in ${LOG}")
endif()
if(messages)
  message(NOTICE "${messages}\n(the whole report of '${SHEET}' is in ${LOG})")
endif()
