# SPDX-License-Identifier: MIT
# Holds the README's table of warnings to the manual's entries: the table's
# first column names every warning that cellpack_manual lists for cellpack,
# and no other.
#   cmake -DMANUAL=... -DREADME=... -P readme_warnings_test.cmake
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/manual_names.cmake)
manual_names(cellpack warnings entries)

# The rows after the header "| warning | its line (shortened) | cause and
# fix |" and its rule, up to the first line that is not a row.
file(STRINGS "${README}" lines)
set(readme_names "")
set(in_table FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\| warning \\| its line")
    set(in_table TRUE)
  elseif(in_table AND line MATCHES "^\\|---")
  elseif(in_table AND line MATCHES "^\\| ([^|]+) \\|")
    list(APPEND readme_names "${CMAKE_MATCH_1}")
  elseif(in_table)
    break()
  endif()
endforeach()
if(NOT readme_names)
  message(FATAL_ERROR "${README} holds no table of warnings (\"| warning | its line ...\")")
endif()
list(REMOVE_DUPLICATES readme_names)

set(missing ${entries})
list(REMOVE_ITEM missing ${readme_names})
set(unknown ${readme_names})
list(REMOVE_ITEM unknown ${entries})
if(missing OR unknown)
  message(FATAL_ERROR "the README's table of warnings and the manual's entries differ:\n"
                      "  not in the README: ${missing}\n  in the README but no warning: ${unknown}")
endif()
list(LENGTH entries count)
message(STATUS "${README}: the ${count} warnings of the manual, each in the table")
