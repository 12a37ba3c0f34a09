# SPDX-License-Identifier: MIT
# find_document_block(<source dir> <language> <marker> <block var> <document var>)
#
# The first fenced block ```<language> that holds <marker>, from README.md
# or any docs/*.md of the project, so that a test of a recipe the
# documents show follows the recipe when it moves from one document to
# another. Sets <block var> to the block's text (every line with its
# newline) and <document var> to the document's path; fails when no
# document holds such a block. The text is searched as one string, never
# split into a list, as a block may hold ';'.
function(find_document_block source_dir language marker block_var document_var)
  file(GLOB documents ${source_dir}/README.md ${source_dir}/docs/*.md)
  set(opening "\n```${language}\n")
  string(LENGTH "${opening}" opening_length)
  foreach(document IN LISTS documents)
    file(READ ${document} text)
    set(text "\n${text}")
    while(TRUE)
      string(FIND "${text}" "${opening}" start)
      if(start EQUAL -1)
        break()
      endif()
      math(EXPR start "${start} + ${opening_length}")
      string(SUBSTRING "${text}" ${start} -1 text)
      string(FIND "${text}" "\n```" stop)
      if(stop EQUAL -1)
        break()
      endif()
      math(EXPR length "${stop} + 1")
      string(SUBSTRING "${text}" 0 ${length} block)
      string(FIND "${block}" "${marker}" found)
      if(NOT found EQUAL -1)
        set(${block_var} "${block}" PARENT_SCOPE)
        set(${document_var} "${document}" PARENT_SCOPE)
        return()
      endif()
      string(SUBSTRING "${text}" ${length} -1 text)
    endwhile()
  endforeach()
  message(FATAL_ERROR "no ```${language} block holding '${marker}' in ${source_dir}/README.md or "
                      "${source_dir}/docs/*.md")
endfunction()
