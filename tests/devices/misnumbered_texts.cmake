# SPDX-License-Identifier: MIT
# The reader's texts must line up with its error codes, or the reader must
# not compile: cellfile.h checks each text's place against its code. Here
# copies of the header, each with one fault of the kind a change to the
# codes or the texts could bring, are compiled with one compiler: each must
# fail, and the compiler must name the check meant to catch it; the copy
# without a fault must compile clean. Included by reader_target_test.cmake.

# The faults, and the check that catches each.
set(misnumbered_faults
    "none"
    "a code added in the middle of the enum, without its texts"
    "two short texts swapped"
    "a long text left out"
    "a code added at the end with its short text only"
    "the count of codes raised alone")
set(caught_by_1 cellFileInternalShortTextOf_CELLFILE_ZERO_WIDTH)
set(caught_by_2 cellFileInternalShortTextOf_CELLFILE_ZERO_HEIGHT)
set(caught_by_3 cellFileInternalLongTextOf_CELLFILE_ZERO_WIDTH)
set(caught_by_4 cellFileInternalLongTextOfEveryCode)
set(caught_by_5 cellFileInternalShortTextOfEveryCode)

# In the caller's `header`: replaces what `pattern` matches, and stops the
# test when nothing does (the header has changed under the fault).
function(misnumbered_edit pattern replacement)
  if(NOT header MATCHES "${pattern}")
    message(FATAL_ERROR "the fault '${fault}' no longer fits cellfile.h: nothing matches "
                        "'${pattern}'")
  endif()
  string(REGEX REPLACE "${pattern}" "${replacement}" header "${header}")
  set(header "${header}" PARENT_SCOPE)
endfunction()

# Writes ${folder}/cellpack/cellfile.h, the reader with `fault`.
function(write_misnumbered_reader fault folder)
  file(READ ${SOURCE_DIR}/include/cellpack/cellfile.h header)
  set(entry "    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT\\(")
  if(fault MATCHES "^a code added in the middle")
    misnumbered_edit("\n    CELLFILE_ZERO_WIDTH, "
                     "\n    CELLFILE_NEW_CODE,\n    CELLFILE_ZERO_WIDTH, ")
  elseif(fault STREQUAL "two short texts swapped")
    # In the short list each entry is two lines; in the long list the
    # entry of CELLFILE_ZERO_WIDTH is three, so this matches once.
    set(two_lines ",[^\n]*\n[^\n]*\n")
    set(width "${entry}CELLFILE_ZERO_WIDTH${two_lines}")
    set(height "${entry}CELLFILE_ZERO_HEIGHT${two_lines}")
    misnumbered_edit("(${width})(${height})" "\\2\\1")
  elseif(fault STREQUAL "a long text left out")
    misnumbered_edit("${entry}CELLFILE_CUT_BOX,[^\n]*\n[^\n]*is cut short[^\n]*\n" "")
  elseif(fault MATCHES "^a code added at the end")
    misnumbered_edit("CELLFILE_TRAILING_BYTES  /\\*"
                     "CELLFILE_TRAILING_BYTES, CELLFILE_NEW_CODE /*")
    set(next_list "\n#define CELLFILE_INTERNAL_LONG_TEXTS")
    set(new_text "CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_NEW_CODE, \"new\")")
    misnumbered_edit("(\"bytes follow the last record\"\\))${next_list}"
                     "\\1 ${new_text}${next_list}")
  endif()
  if(NOT fault STREQUAL "none" AND NOT fault MATCHES "swapped|left out")
    misnumbered_edit("#define CELLFILE_ERROR_COUNT 12\n" "#define CELLFILE_ERROR_COUNT 13\n")
  endif()
  file(WRITE ${folder}/cellpack/cellfile.h "${header}")
endfunction()

# Compiles tests/devices/no_calls.c against each faulty reader with the
# command in ARGN (a compiler and its options, without the reader's include
# folder; "-I<folder> -c <source> -o <object>" follow).
function(check_misnumbered_texts label)
  list(LENGTH misnumbered_faults count)
  math(EXPR last "${count} - 1")
  foreach(n RANGE ${last})
    list(GET misnumbered_faults ${n} fault)
    set(folder ${work}/misnumbered/${label}-${n})
    file(MAKE_DIRECTORY ${folder})
    write_misnumbered_reader("${fault}" ${folder})
    # The source beside the copy, so that "cellpack/cellfile.h" is found
    # there first (cc65 also writes its files beside the source).
    file(COPY ${devices}/no_calls.c DESTINATION ${folder})
    set(compile ${ARGN} -I${folder} -c ${folder}/no_calls.c -o ${folder}/no_calls.o)
    if(n EQUAL 0)
      run_clean(${compile})
      continue()
    endif()
    execute_process(COMMAND ${compile} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    list(JOIN compile " " words)
    if(status EQUAL 0)
      message(FATAL_ERROR "${label}: the reader with ${fault} compiled: ${words}\n${out}")
    endif()
    if(NOT out MATCHES "${caught_by_${n}}")
      message(FATAL_ERROR "${label}: the reader with ${fault} failed, but not at the check "
                          "${caught_by_${n}}: ${words}\n${out}")
    endif()
  endforeach()
  message(STATUS "${label}: each of the ${last} faults between the error codes and their texts "
                 "stops the build at its check")
endfunction()
