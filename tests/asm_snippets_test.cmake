# SPDX-License-Identifier: MIT
# Assembles the snippet that a document (README.md or one in docs/)
# shows for one assembler, exactly as the document has it, with the
# worked example packed into cells.bin beside it, and checks the bytes it
# gives: the file's bytes at the label, then its size in the target's
# size_t (little-endian; on ARM after padding to a word).
#
# A snippet is a ```asm block whose first line is a comment naming the
# assembler: "; ca65", "@ arm-none-eabi-as", "; avr-as", "; sdasz80".
# A missing assembler skips the test, unless CELLPACK_REQUIRE_TOOLCHAINS is
# set in the environment.
#
#   cmake -DASSEMBLER=... -DCELLPACK=... -DSOURCE_DIR=... -DWORK_DIR=... -P asm_snippets_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/missing_toolchain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/document_blocks.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)
set(run_directory ${WORK_DIR})

# Each assembler: the programs it needs, its Debian package, the comment
# that starts its snippet, the size of its size word and its alignment.
set(ca65_tools ca65 ld65)
set(ca65_package cc65)
set(ca65_marker "; ca65")
set(ca65_word 2)
set(ca65_align 1)
set(arm_tools arm-none-eabi-as arm-none-eabi-objcopy)
set(arm_package binutils-arm-none-eabi)
set(arm_marker "@ arm-none-eabi-as")
set(arm_word 4)
set(arm_align 4)
set(avr_tools avr-as avr-objcopy)
set(avr_package binutils-avr)
set(avr_marker "; avr-as")
set(avr_word 2)
set(avr_align 1)
set(sdas_tools sdasz80 sdldz80 sdobjcopy)
set(sdas_package sdcc)
set(sdas_marker "; sdasz80")
set(sdas_word 2)
set(sdas_align 1)

set(a ${ASSEMBLER})
if(NOT DEFINED ${a}_tools)
  message(FATAL_ERROR "unknown ASSEMBLER '${a}'")
endif()

find_document_block(${SOURCE_DIR} "asm" "${${a}_marker}" snippet document)
message(STATUS "the ${a} snippet of ${document}")

foreach(tool IN LISTS ${a}_tools)
  find_program(found ${tool} NO_CACHE)
  if(NOT found)
    missing_toolchain("${tool} not found (Debian package ${${a}_package})"
      "SKIPPED: ${tool} not found; install Debian's ${${a}_package} to run this test")
  endif()
  unset(found)
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/cells.s "${snippet}")
run(${CELLPACK} -q ${SOURCE_DIR}/examples/worked-example.bmp ${WORK_DIR}/cells.bin)

if(a STREQUAL "ca65")
  # One segment at $8000, written out as it is.
  file(WRITE ${WORK_DIR}/flat.cfg "MEMORY { ROM: start = $8000, size = $8000, file = %O; }\n"
                                  "SEGMENTS { RODATA: load = ROM, type = ro; }\n")
  run(ca65 -o cells.o cells.s)
  run(ld65 -C flat.cfg -o image.bin -Ln labels.txt cells.o)
  file(READ ${WORK_DIR}/labels.txt labels)
  foreach(label "al 008000 ._cells" "al 008027 ._cells_size")
    string(FIND "${labels}" "${label}\n" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "ld65 gave no '${label}':\n${labels}")
    endif()
  endforeach()
elseif(a STREQUAL "arm")
  run(arm-none-eabi-as -o cells.o cells.s)
  run(arm-none-eabi-objcopy -O binary -j .rodata.cells cells.o image.bin)
elseif(a STREQUAL "avr")
  run(avr-as -o cells.o cells.s)
  run(avr-objcopy -O binary -j .progmem.cells cells.o image.bin)
else()
  run(sdasz80 -o cells.rel cells.s)
  run(sdldz80 -i image.ihx cells.rel)
  run(sdobjcopy -I ihex -O binary image.ihx image.bin)
endif()

# The bytes it must give: the file, padding to the size word's alignment,
# the size little-endian.
file(READ ${WORK_DIR}/cells.bin expected HEX)
string(LENGTH "${expected}" digits)
math(EXPR size "${digits} / 2")
math(EXPR padding "(${${a}_align} - ${size} % ${${a}_align}) % ${${a}_align}")
if(padding GREATER 0)
  string(REPEAT "00" ${padding} zeros)
  string(APPEND expected "${zeros}")
endif()
set(value ${size})
foreach(byte RANGE 1 ${${a}_word})
  math(EXPR low "${value} % 256" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR value "${value} / 256")
  string(SUBSTRING "${low}" 2 -1 low)
  string(LENGTH "${low}" low_digits)
  if(low_digits EQUAL 1)
    set(low "0${low}")
  endif()
  string(APPEND expected "${low}")
endforeach()
file(READ ${WORK_DIR}/image.bin image HEX)
if(NOT image STREQUAL expected)
  message(FATAL_ERROR "the ${a} snippet gives\n${image}\nnot the file and its size\n${expected}")
endif()
message(STATUS "the ${a} snippet gives the ${size} bytes of cells.bin and their size")
