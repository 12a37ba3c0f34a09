# SPDX-License-Identifier: MIT
# Every quoted include of src/ is written from src/ ("sheet/layout.h") and
# found through the include roots that keep the order of the folders. A
# compiler looks for a quoted include beside the including file first, and
# a header found there passes those roots by: "annotated/annotate.h" in a
# file of src/encode/ or anything with "..". Such includes are refused here.
#   cmake -DSOURCE_DIR=... -P include_paths_test.cmake
cmake_minimum_required(VERSION 3.20)

file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(folder ${source} DIRECTORY)
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(header MATCHES "(^|/)\\.\\.?/" OR EXISTS ${folder}/${header})
      string(APPEND faults "\n  ${shown}: #include \"${header}\"")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes found beside the including file, past the include roots (write "
    "them from src/, as the folders' order allows):${faults}")
endif()
list(LENGTH sources count)
message(STATUS "the includes of ${count} files of src/ are all written from src/")
