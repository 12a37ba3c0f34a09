# SPDX-License-Identifier: MIT
# Checks a manual page against its tool: the page's OPTIONS section names
# exactly the options that `TOOL --help` lists, its title line names the
# version that `TOOL --version` prints, and its DIAGNOSTICS and WARNINGS
# sections hold an entry for every refusal and warning of the tool's table
# (`MANUAL --names`), and no other.
#   cmake -DTOOL=... -DPAGE=... -DMANUAL=... -P man_page_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/manual_names.cmake)

execute_process(COMMAND "${TOOL}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed (${status})")
endif()
execute_process(COMMAND "${TOOL}" --version OUTPUT_VARIABLE version_text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} --version failed (${status})")
endif()
file(READ "${PAGE}" page)

# --help: the lines of the "Options:" block that start with a dash, up to
# the two spaces before the description: "  -f, --format=FORMAT  bin ...".
set(help_options "")
set(in_options FALSE)
string(REPLACE "\n" ";" help_lines "${help}")
foreach(line IN LISTS help_lines)
  if(line STREQUAL "Options:")
    set(in_options TRUE)
  elseif(in_options AND line STREQUAL "")
    break()
  elseif(in_options AND line MATCHES "^ +(-[^ ,]+(, -[^ ,]+)*)")
    string(REPLACE ", " ";" names "${CMAKE_MATCH_1}")
    foreach(name IN LISTS names)
      string(REGEX REPLACE "=.*" "" name "${name}")
      list(APPEND help_options "${name}")
    endforeach()
  endif()
endforeach()

# The page: the line after each .TP of the OPTIONS section, its escapes
# and fonts removed: ".BR \-f \", \" \-\-format =\fIFORMAT\fR". The bare --
# that ends the options is an entry of the page and prose in --help, so it
# is left out of both.
set(page_options "")
string(REGEX MATCH "\n\\.SH OPTIONS\n(.*)" section "${page}")
string(REGEX REPLACE "\n\\.SH .*" "" section "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\.TP\n[^\n]*" entries "${section}")
foreach(entry IN LISTS entries)
  string(REPLACE "\\-" "-" entry "${entry}")
  string(REGEX REPLACE "\\\\f[A-Z]" "" entry "${entry}")
  string(REPLACE "\"" " " entry "${entry}")
  string(REGEX MATCHALL " --?[A-Za-z][A-Za-z-]*" names "${entry}")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    list(APPEND page_options "${name}")
  endforeach()
endforeach()

list(LENGTH help_options help_count)
list(LENGTH page_options page_count)
if(help_count LESS 4 OR page_count LESS 4)
  message(FATAL_ERROR "too few options read: --help gave '${help_options}', "
                      "${PAGE} gave '${page_options}'")
endif()
list(SORT help_options)
list(SORT page_options)
if(NOT help_options STREQUAL page_options)
  set(only_help ${help_options})
  list(REMOVE_ITEM only_help ${page_options})
  set(only_page ${page_options})
  list(REMOVE_ITEM only_page ${help_options})
  message(FATAL_ERROR "${PAGE} and ${TOOL} --help list different options:\n"
                      "  only in --help: ${only_help}\n  only in the page: ${only_page}")
endif()

# "cellpack 1.2.0" on the first line of --version; the title line's fourth
# field, ".TH CELLPACK 1 \"2026\" \"cellpack 1.2.0\" ...", after the
# comment lines that may open the page.
string(REGEX MATCH "^[a-z]+ ([0-9][0-9.]*)" ignored "${version_text}")
set(tool_version "${CMAKE_MATCH_1}")
string(REGEX MATCH "(^|\n)\\.TH [A-Z]+ 1 \"[^\"]*\" \"cellpack ([^\"]*)\"" ignored "${page}")
set(page_version "${CMAKE_MATCH_2}")
if(NOT tool_version OR NOT page_version STREQUAL tool_version)
  message(FATAL_ERROR "${PAGE} names version '${page_version}', ${TOOL} --version "
                      "'${tool_version}'")
endif()
# The entries of a section: the tag line after each .TP, "\\-" read as "-".
get_filename_component(tool_name "${TOOL}" NAME_WE)
set(differences "")
foreach(section DIAGNOSTICS WARNINGS)
  string(TOLOWER ${section} lower)
  manual_names(${tool_name} ${lower} table_names)
  set(page_names "")
  string(REGEX MATCH "\n\\.SH ${section}\n(.*)" body "${page}")
  string(REGEX REPLACE "\n\\.SH .*" "" body "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "\\.TP\n\\.B [^\n]*" tags "${body}")
  foreach(tag IN LISTS tags)
    string(REGEX REPLACE "^\\.TP\n\\.B " "" tag "${tag}")
    string(REPLACE "\\-" "-" tag "${tag}")
    list(APPEND page_names "${tag}")
  endforeach()
  if(NOT page_names STREQUAL table_names)
    set(only_table ${table_names})
    if(page_names)
      list(REMOVE_ITEM only_table ${page_names})
    endif()
    set(only_page ${page_names})
    list(REMOVE_ITEM only_page ${table_names})
    string(APPEND differences "${PAGE}: the ${section} section and the table of messages "
                              "differ:\n  without an entry in the page: ${only_table}\n"
                              "  in the page but not in the table: ${only_page}\n")
  endif()
  list(LENGTH page_names count_${lower})
endforeach()
if(differences)
  message(FATAL_ERROR "${differences}")
endif()

list(JOIN help_options " " shown)
message(STATUS "${PAGE}: options ${shown}, version ${tool_version}, "
               "${count_diagnostics} refusals and ${count_warnings} warnings")
