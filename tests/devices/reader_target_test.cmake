# SPDX-License-Identifier: MIT
# The reader (include/cellpack/cellfile.h) on one compiler or device:
#   gcc, clang    C89, C99, C11, C++98, C++11 and C++20 with -Wall -Wextra
#                 -Wpedantic -Wconversion as errors: the reader's tests run,
#                 and the device program draws every cell
#   avr           avr-gcc (ATmega328P) as C89, C99 and C11 without a warning;
#                 the program runs under simavr with the file and the texts
#                 in flash (PROGMEM and the read hooks)
#   6502          cc65 without a warning; the reader's tests and the
#                 program run under sim65
#   cortex_m      arm-none-eabi-gcc (Cortex-M3) as C89, C99 and C11 without
#                 a warning; the program runs under QEMU with semihosting
#   z80, sm83, stm8, mcs51
#                 SDCC (on mcs51 with the options of docs/firmware.md), no
#                 warning; the program and the draw_cell example of
#                 docs/firmware.md run under ucsim (sz80, sstm8, s51); the
#                 compile times and the simulated ticks are printed
# Wherever the program runs, every cell it draws must match cellpack's
# preview of the same sheet (examples/icons.bmp), and the texts must be the
# reader's, with texts and with CELLFILE_NO_TEXT. Every compiler also
# builds the reader with CELLFILE_INLINE=static, as clean, and refuses to
# build it when its texts do not line up with its error codes
# (misnumbered_texts.cmake; on gcc and clang as C89 and C++98, elsewhere
# as C89 or the compiler's own C). On avr, cortex_m, 6502 and the SDCC
# ports the sizes of tests/devices/size_probe.c are printed.
#
# A toolchain that is missing skips the test, saying which Debian package
# holds it, unless CELLPACK_REQUIRE_TOOLCHAINS is set in the environment
# (as .ci/run sets it): then it fails.
#
#   cmake -DREADER_TARGET=... -DCELLPACK=... -DSOURCE_DIR=... -DWORK_DIR=... -P reader_target_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../expected_drawings.cmake)

set(devices ${SOURCE_DIR}/tests/devices)
set(work ${WORK_DIR})
set(reader_include -I${SOURCE_DIR}/include)
set(gcc_warnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror)

include(${CMAKE_CURRENT_LIST_DIR}/../run_step.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../document_blocks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/program_output.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/misnumbered_texts.cmake)

# As run(), and fails when the compiler said anything about a warning:
# for the compilers that have no -Werror (cc65, SDCC).
function(run_clean)
  run(${ARGN})
  string(TOLOWER "${run_output}" lower)
  if(lower MATCHES "warning")
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "warnings from: ${command}\n${run_output}")
  endif()
  set(run_output "${run_output}" PARENT_SCOPE)
endfunction()

# Sets tools_missing in the caller when a program is not found; the test
# is then skipped, or fails when CELLPACK_REQUIRE_TOOLCHAINS is set.
function(need package)
  set(missing "")
  foreach(program IN LISTS ARGN)
    find_program(found ${program} NO_CACHE)
    if(NOT found)
      list(APPEND missing ${program})
    endif()
    unset(found)
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    if(DEFINED ENV{CELLPACK_REQUIRE_TOOLCHAINS})
      message(FATAL_ERROR "${READER_TARGET}: ${missing} not found (Debian package ${package})")
    endif()
    message(STATUS "SKIPPED: ${READER_TARGET}: ${missing} not found; install Debian's ${package} to run "
                   "this test")
    set(tools_missing TRUE PARENT_SCOPE)
  endif()
endfunction()

# The output the program must write: cellpack's preview of every cell, then
# the reader's texts for the cut file in draw_cells.c (but for the variant
# "cells", document_draw_cell.c, which draws the cells only).
function(expected_output variant out_var)
  run(${CELLPACK} ${SOURCE_DIR}/examples/icons.bmp ${work}/sheet.bin)
  read_report("${run_output}")
  set(text "begin\n")
  math(EXPR last "${cell_count} - 1")
  foreach(n RANGE 0 ${last})
    string(APPEND text "Cell #${n}:\n${expected_${n}}")
  endforeach()
  if(variant STREQUAL "cells")
  elseif(variant STREQUAL "texts")
    string(APPEND text "refused: record 0 runs past the end of the file: its 2 packed rows of "
                       "1 byte need 2 bytes, 1 left\nshort: record runs past the end of the file\n")
  else()
    string(APPEND text "refused: 10\nshort: \n")
  endif()
  string(APPEND text "end\n")
  set(${out_var} "${text}" PARENT_SCOPE)
  set(cell_count ${cell_count} PARENT_SCOPE)
endfunction()

# Checks what a run of the program wrote, from its "begin" line to its
# "end" line (an emulator adds lines of its own around them).
function(check_drawing label variant output)
  expected_output(${variant} expected)
  program_output(${label} "${output}" drawn)
  expect_program_output(${label} "${drawn}" "${expected}"
                        "the drawing differs from cellpack's preview" ${work})
  variant_words(${variant} words)
  message(STATUS "${label}: drew all ${cell_count} cells as cellpack's preview, ${words}")
endfunction()

function(variant_words variant out_var)
  if(variant STREQUAL "cells")
    set(${out_var} "through the draw_cell example of docs/firmware.md" PARENT_SCOPE)
  elseif(variant STREQUAL "texts")
    set(${out_var} "with the texts" PARENT_SCOPE)
  else()
    set(${out_var} "with CELLFILE_NO_TEXT" PARENT_SCOPE)
  endif()
endfunction()

function(pack_sheet)
  run(${CELLPACK} -q ${SOURCE_DIR}/examples/icons.bmp ${work}/sheet.bin)
  run(${CELLPACK} -q --format=c --name=sheet --header=${work}/sheet.h
      ${SOURCE_DIR}/examples/icons.bmp ${work}/sheet.c)
endfunction()

# Seconds since some start, to the millisecond where CMake can tell.
function(now out_var)
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.23)
    string(TIMESTAMP seconds "%s")
    string(TIMESTAMP micro "%f")
    math(EXPR ms "(${seconds} % 100000) * 1000 + ${micro} / 1000")
  else()
    string(TIMESTAMP seconds "%s")
    math(EXPR ms "(${seconds} % 100000) * 1000")
  endif()
  set(${out_var} ${ms} PARENT_SCOPE)
endfunction()

function(report_size label text data)
  message(STATUS "size ${READER_TARGET} ${label}: text ${text}, data ${data}")
endfunction()

# --- gcc, clang: every standard, the reader's tests run --------------------
function(check_host cc cxx)
  need("${cc} (and ${cxx})" ${cc} ${cxx})
  if(tools_missing)
    return()
  endif()
  pack_sheet()
  set(c_test ${SOURCE_DIR}/tests/cellfile_c_test.c)
  set(hooks_test ${SOURCE_DIR}/tests/cellfile_hooks_test.c)
  set(draw ${devices}/stdio_main.c ${devices}/draw_cells.c ${work}/sheet.c)
  foreach(standard c89 c99 c11 c++98 c++11 c++20)
    if(standard MATCHES "^c\\+\\+")
      set(compiler ${cxx} -x c++)
    else()
      set(compiler ${cc})
    endif()
    set(build ${compiler} -std=${standard} ${gcc_warnings} ${reader_include} -I${work})
    set(exe ${work}/${standard})
    run(${build} -c ${devices}/no_calls.c -o ${exe}-no-calls.o)
    run(${build} -DCELLFILE_INLINE=static -c ${devices}/no_calls.c -o ${exe}-no-calls-static.o)
    run(${build} ${c_test} -o ${exe}-c-test)
    run(${exe}-c-test)
    run(${build} ${hooks_test} -o ${exe}-hooks)
    run(${exe}-hooks)
    run(${build} -DCELLFILE_NO_TEXT ${hooks_test} -o ${exe}-hooks-no-text)
    run(${exe}-hooks-no-text)
    run(${build} ${draw} -o ${exe}-draw)
    run(${exe}-draw)
    check_drawing(${READER_TARGET}-${standard} texts "${run_output}")
    run(${build} -DCELLFILE_NO_TEXT ${draw} -o ${exe}-draw-no-text)
    run(${exe}-draw-no-text)
    check_drawing(${READER_TARGET}-${standard}-no-text "no texts" "${run_output}")
  endforeach()
  check_misnumbered_texts(${READER_TARGET}-c89 ${cc} -std=c89 ${gcc_warnings})
  check_misnumbered_texts(${READER_TARGET}-c++98 ${cxx} -x c++ -std=c++98 ${gcc_warnings})
endfunction()

# --- avr: ATmega328P under simavr, the file and the texts in flash ---------
function(avr_size elf)
  run(avr-size ${elf})
  string(REGEX MATCH "\n *([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)" found "${run_output}")
  set(size_text ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(size_data ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

function(check_avr)
  need("gcc-avr, avr-libc (and simavr, binutils-avr)" avr-gcc avr-size simavr)
  if(tools_missing)
    return()
  endif()
  pack_sheet()
  set(avr_gcc avr-gcc -mmcu=atmega328p -Os)
  foreach(standard c89 c99 c11)
    set(build ${avr_gcc} -std=${standard} ${gcc_warnings} ${reader_include} -I${work})
    run(${build} ${devices}/no_calls.c -o ${work}/no-calls-${standard}.elf)
    run(${build} -DCELLFILE_INLINE=static ${devices}/no_calls.c
        -o ${work}/no-calls-static-${standard}.elf)
    run(${build} -c ${SOURCE_DIR}/tests/cellfile_hooks_test.c -o ${work}/hooks-${standard}.o)
  endforeach()
  check_misnumbered_texts(avr ${avr_gcc} -std=c89 ${gcc_warnings})
  set(build ${avr_gcc} -std=c99 ${gcc_warnings} ${reader_include} -I${work})
  # The recipe of docs/firmware.md: the array in flash.
  run(${avr_gcc} -std=c99 ${gcc_warnings} "-DCELLPACK_DATA_INCLUDE=<avr/pgmspace.h>"
      -DCELLPACK_DATA_ATTRIBUTES=PROGMEM -c ${work}/sheet.c -o ${work}/sheet.o)
  foreach(variant texts "no texts")
    set(flags "")
    if(variant STREQUAL "no texts")
      set(flags -DCELLFILE_NO_TEXT)
    endif()
    string(REPLACE " " "-" name "${variant}")
    run(${build} ${flags} ${devices}/avr_main.c ${devices}/draw_cells.c ${work}/sheet.o
        -o ${work}/draw-${name}.elf)
    avr_size(${work}/draw-${name}.elf)
    file(SIZE ${work}/sheet.bin sheet_size)
    if(NOT size_data LESS sheet_size)
      message(FATAL_ERROR "the array is in RAM: data ${size_data} bytes, the file ${sheet_size}")
    endif()
    run(simavr -m atmega328p -f 16000000 ${work}/draw-${name}.elf)
    # simavr prints UART0 in colour, a line at a time, the newline shown as
    # '.'.
    string(ASCII 27 escape)
    string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" output "${run_output}")
    string(REGEX REPLACE "\\.\n" "\n" output "${output}")
    check_drawing(avr-${name} ${variant} "${output}")
  endforeach()

  # The sizes: the walk alone, with the texts in flash, in RAM, left out.
  set(probe ${build} ${devices}/size_probe.c)
  run(${probe} -DPROBE_BASELINE -o ${work}/probe-baseline.elf)
  avr_size(${work}/probe-baseline.elf)
  report_size("baseline (no reader)" ${size_text} ${size_data})
  run(${probe} -o ${work}/probe-walk.elf)
  avr_size(${work}/probe-walk.elf)
  set(walk_data ${size_data})
  report_size("open + first/next record + pixel" ${size_text} ${size_data})
  run(${probe} -DPROBE_TEXTS -o ${work}/probe-texts.elf)
  avr_size(${work}/probe-texts.elf)
  set(texts_data ${size_data})
  report_size("with cellFileDescribeError and cellFileErrorText, texts in flash" ${size_text}
              ${size_data})
  run(${probe} -DPROBE_TEXTS -DPROBE_TEXTS_IN_RAM -o ${work}/probe-ram.elf)
  avr_size(${work}/probe-ram.elf)
  report_size("the same, texts in RAM (no CELLFILE_TEXT_ATTRIBUTES)" ${size_text} ${size_data})
  run(${probe} -DPROBE_TEXTS -DCELLFILE_NO_TEXT -o ${work}/probe-no-text.elf)
  avr_size(${work}/probe-no-text.elf)
  report_size("the same with CELLFILE_NO_TEXT" ${size_text} ${size_data})
  if(NOT texts_data EQUAL walk_data)
    message(FATAL_ERROR "the texts in flash still take RAM: data ${texts_data} with them, "
                        "${walk_data} without")
  endif()
endfunction()

# --- 6502: cc65 under sim65 ------------------------------------------------
# Sets size_text (CODE and RODATA) and size_data (DATA, BSS and the zero
# page) from an ld65 map file.
function(cc65_size map)
  file(READ ${map} text)
  set(size_text 0)
  set(size_data 0)
  foreach(segment CODE RODATA DATA BSS ZEROPAGE)
    if(text MATCHES "\n${segment} +[0-9A-F]+ +[0-9A-F]+ +([0-9A-F]+)")
      math(EXPR bytes "0x${CMAKE_MATCH_1}")
      if(segment MATCHES "CODE|RODATA")
        math(EXPR size_text "${size_text} + ${bytes}")
      else()
        math(EXPR size_data "${size_data} + ${bytes}")
      endif()
    endif()
  endforeach()
  set(size_text ${size_text} PARENT_SCOPE)
  set(size_data ${size_data} PARENT_SCOPE)
endfunction()

function(check_6502)
  need(cc65 cl65 sim65)
  if(tools_missing)
    return()
  endif()
  pack_sheet()
  # cl65 writes each object file beside its source: compile copies.
  set(copies ${work}/sources)
  file(COPY ${devices}/no_calls.c ${devices}/stdio_main.c ${devices}/draw_cells.c
       ${devices}/size_probe.c ${SOURCE_DIR}/tests/cellfile_c_test.c
       ${SOURCE_DIR}/tests/cellfile_hooks_test.c DESTINATION ${copies})
  set(build cl65 -t sim6502 -O ${reader_include} -I${work})
  run_clean(${build} ${copies}/no_calls.c -o ${work}/no-calls)
  run_clean(${build} -DCELLFILE_NO_TEXT ${copies}/no_calls.c -o ${work}/no-calls)
  run_clean(${build} -DCELLFILE_INLINE=static ${copies}/no_calls.c -o ${work}/no-calls)
  check_misnumbered_texts(6502 cl65 -t sim6502 -O)
  run_clean(${build} ${copies}/cellfile_c_test.c -o ${work}/c-test)
  run(sim65 ${work}/c-test)
  run_clean(${build} ${copies}/cellfile_hooks_test.c -o ${work}/hooks)
  run(sim65 ${work}/hooks)
  run_clean(${build} -DCELLFILE_NO_TEXT ${copies}/cellfile_hooks_test.c
            -o ${work}/hooks-no-text)
  run(sim65 ${work}/hooks-no-text)
  foreach(variant texts "no texts")
    set(flags "")
    if(variant STREQUAL "no texts")
      set(flags -DCELLFILE_NO_TEXT)
    endif()
    string(REPLACE " " "-" name "${variant}")
    run_clean(${build} ${flags} ${copies}/stdio_main.c ${copies}/draw_cells.c ${work}/sheet.c
              -o ${work}/draw-${name})
    run(sim65 ${work}/draw-${name})
    check_drawing(6502-${name} ${variant} "${run_output}")
  endforeach()
  foreach(probe "baseline;-DPROBE_BASELINE" "walk;" "texts;-DPROBE_TEXTS"
                  "no-text;-DPROBE_TEXTS;-DCELLFILE_NO_TEXT")
    list(POP_FRONT probe name)
    run_clean(${build} ${probe} ${copies}/size_probe.c -o ${work}/probe-${name}
              -m ${work}/probe-${name}.map)
    cc65_size(${work}/probe-${name}.map)
    report_size(${name} ${size_text} ${size_data})
  endforeach()
endfunction()

# --- cortex_m: Cortex-M3 under QEMU with semihosting -----------------------
# The array must be in the section the recipe names, aligned to 4, and end
# up at an address that is a multiple of 4 (the linker script gathers
# .rodata* into flash).
function(check_arm_section object)
  run(arm-none-eabi-objdump -h ${object})
  if(NOT run_output MATCHES "\\.rodata\\.cells +0*([0-9a-f]+) [^\n]+ 2\\*\\*([0-9]+)\n")
    message(FATAL_ERROR "no section .rodata.cells in ${object}:\n${run_output}")
  endif()
  math(EXPR size "0x${CMAKE_MATCH_1}")
  file(SIZE ${work}/sheet.bin sheet_size)
  if(NOT size EQUAL sheet_size OR CMAKE_MATCH_2 LESS 2)
    message(FATAL_ERROR "section .rodata.cells holds ${size} bytes aligned to 2**${CMAKE_MATCH_2}")
  endif()
endfunction()

function(check_arm_placement elf)
  run(arm-none-eabi-nm ${elf})
  if(NOT run_output MATCHES "(^|\n)([0-9a-f]+) [rRtT] sheet\n")
    message(FATAL_ERROR "no symbol sheet in ${elf}:\n${run_output}")
  endif()
  math(EXPR misaligned "0x${CMAKE_MATCH_2} % 4")
  if(NOT misaligned EQUAL 0)
    message(FATAL_ERROR "sheet is at 0x${CMAKE_MATCH_2}, not aligned to 4")
  endif()
endfunction()

function(check_cortex_m)
  need("gcc-arm-none-eabi, libnewlib-arm-none-eabi (and qemu-system-arm)" arm-none-eabi-gcc
       arm-none-eabi-size qemu-system-arm)
  if(tools_missing)
    return()
  endif()
  pack_sheet()
  set(arm_gcc arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -Os -ffunction-sections -fdata-sections)
  foreach(standard c89 c99 c11)
    set(build ${arm_gcc} -std=${standard} ${gcc_warnings} ${reader_include} -I${work})
    run(${build} -c ${devices}/no_calls.c -o ${work}/no-calls-${standard}.o)
    run(${build} -DCELLFILE_INLINE=static -c ${devices}/no_calls.c
        -o ${work}/no-calls-static-${standard}.o)
    run(${build} -c ${SOURCE_DIR}/tests/cellfile_hooks_test.c -o ${work}/hooks-${standard}.o)
    run(${build} -c ${devices}/draw_cells.c -o ${work}/draw-${standard}.o)
  endforeach()
  check_misnumbered_texts(cortex_m ${arm_gcc} -std=c89 ${gcc_warnings})
  set(build ${arm_gcc} -std=c99 ${gcc_warnings} ${reader_include} -I${work})
  set(link -nostartfiles -nodefaultlibs -T ${devices}/cortex_m.ld -Wl,--gc-sections)
  # newlib-nano, its small C library named directly, and libgcc: after the
  # objects that need them.
  set(libraries -Wl,--start-group -lc_nano -lgcc -Wl,--end-group)
  # The recipe of docs/firmware.md: a section of its own, aligned to 4.
  set(placed
      "-DCELLPACK_DATA_ATTRIBUTES=__attribute__((section(\".rodata.cells\"), aligned(4)))")
  run(${arm_gcc} -std=c99 ${gcc_warnings} ${placed} -c ${work}/sheet.c -o ${work}/sheet.o)
  check_arm_section(${work}/sheet.o)
  foreach(variant texts "no texts")
    set(flags "")
    if(variant STREQUAL "no texts")
      set(flags -DCELLFILE_NO_TEXT)
    endif()
    string(REPLACE " " "-" name "${variant}")
    run(${build} ${flags} ${link} ${placed} ${devices}/cortex_m_main.c ${devices}/draw_cells.c
        ${work}/sheet.c ${libraries} -o ${work}/draw-${name}.elf)
    check_arm_placement(${work}/draw-${name}.elf)
    run(qemu-system-arm -M lm3s6965evb -nographic -monitor none -serial none
        -semihosting-config enable=on,target=native -kernel ${work}/draw-${name}.elf)
    check_drawing(cortex_m-${name} ${variant} "${run_output}")
  endforeach()
  # The probe compiled alone: what the reader adds to a program, without a
  # C library's start-up.
  foreach(probe "baseline;-DPROBE_BASELINE" "walk;" "texts;-DPROBE_TEXTS"
                  "no-text;-DPROBE_TEXTS;-DCELLFILE_NO_TEXT")
    list(POP_FRONT probe name)
    run(${build} ${probe} -c ${devices}/size_probe.c -o ${work}/probe-${name}.o)
    run(arm-none-eabi-size ${work}/probe-${name}.o)
    string(REGEX MATCH "\n *([0-9]+)[ \t]+([0-9]+)" found "${run_output}")
    report_size("${name} (object file)" ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endforeach()
endfunction()

# --- SDCC: Z80, SM83, STM8, MCS-51 under ucsim -----------------------------
# Sets size_text (the areas in code memory) and size_data (the program's
# variables) from the map of an SDCC link. The Z80 and SM83 ports name their
# areas with a leading '_'; MCS-51 keeps code in CSEG and CONST, and the
# large model's variables in XSEG and XISEG. The stack, and on MCS-51 the
# register banks and internal RAM the port reserves (DSEG), are not
# counted.
function(sdcc_size map)
  file(READ ${map} text)
  set(size_text 0)
  set(size_data 0)
  foreach(area CODE HOME GSINIT GSFINAL INITIALIZER CONST CSEG XINIT DATA INITIALIZED BSS XSEG
               XISEG)
    if(text MATCHES "\n_?${area} +[0-9A-F]+ +([0-9A-F]+) =")
      math(EXPR bytes "0x${CMAKE_MATCH_1}")
      if(area MATCHES "^(DATA|INITIALIZED|BSS|XSEG|XISEG)$")
        math(EXPR size_data "${size_data} + ${bytes}")
      else()
        math(EXPR size_text "${size_text} + ${bytes}")
      endif()
    endif()
  endforeach()
  set(size_text ${size_text} PARENT_SCOPE)
  set(size_data ${size_data} PARENT_SCOPE)
endfunction()

# The array must lie in code memory: in an area of the code space.
function(check_sdcc_placement asm)
  file(STRINGS ${asm} lines REGEX "^(\t\\.area |_sheet:)")
  set(area "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\t\\.area (.*)")
      set(area "${CMAKE_MATCH_1}")
    elseif(line STREQUAL "_sheet:")
      break()
    endif()
  endforeach()
  if(NOT area MATCHES "CODE|CONST")
    message(FATAL_ERROR "the array is in the area '${area}', not in code memory")
  endif()
  message(STATUS "SDCC ${READER_TARGET}: the array is in the area ${area}")
endfunction()

# The simulator of each port (Debian's sdcc-ucsim) and the address space
# in which device_port lies.
function(ucsim_for port)
  if(port STREQUAL "mcs51")
    set(simulator s51 -t 8052) # 256 bytes of internal RAM
    set(space xram) # the large model's variables are in external RAM
  elseif(port STREQUAL "z80")
    set(simulator sz80 -t Z80)
    set(space rom) # one address space for code and data
  elseif(port STREQUAL "sm83")
    set(simulator sz80 -t LR35902)
    set(space xram) # the Game Boy's RAM, from 0xA000
  else()
    set(simulator sstm8)
    set(space rom) # one address space for RAM, I/O and flash
  endif()
  set(simulator ${simulator} PARENT_SCOPE)
  set(space ${space} PARENT_SCOPE)
endfunction()

# Runs a program built from sdcc_main.c under ucsim: the simulator
# interface on device_port writes what the program sends to a file, the
# program stops the simulation itself, and a program that does not stop
# within 50 million instructions (or five minutes) fails the test.
# Checks the drawing and prints ucsim's count of ticks, and on MCS-51 the
# deepest the stack went.
function(run_ucsim port folder label variant)
  ucsim_for(${port})
  file(STRINGS ${folder}/draw.map line REGEX " _device_port ")
  if(NOT line MATCHES "([0-9A-Fa-f]+) +_device_port ")
    message(FATAL_ERROR "no _device_port in ${folder}/draw.map")
  endif()
  set(address 0x${CMAKE_MATCH_1})
  file(REMOVE ${folder}/drawn.txt)
  # Commands read from a file run before the files named on the command
  # line are loaded, so the file loads the program itself.
  file(WRITE ${folder}/ucsim.cmd "file \"${folder}/draw.ihx\"\nstep 50000000\nstate\nquit\n")
  execute_process(COMMAND ${simulator} -I if=${space}[${address}],out=${folder}/drawn.txt
                          -C ${folder}/ucsim.cmd
    INPUT_FILE /dev/null OUTPUT_VARIABLE console ERROR_VARIABLE console RESULT_VARIABLE status
    TIMEOUT 300)
  list(JOIN simulator " " simulator_words)
  if(NOT status EQUAL 0 OR NOT console MATCHES "Program stopped itself")
    message(FATAL_ERROR "${label}: the program did not stop itself under ${simulator_words} "
                        "(exit status ${status}):\n${console}")
  endif()
  file(READ ${folder}/drawn.txt drawn)
  check_drawing(${label} "${variant}" "${drawn}")
  string(REGEX MATCH "Simulated ([0-9]+) ticks" found "${console}")
  set(figures "${CMAKE_MATCH_1} ticks")
  if(console MATCHES "Max value of stack pointer= 0x0*([0-9a-fA-F]+)" AND port STREQUAL "mcs51")
    string(APPEND figures ", the stack pointer at most 0x${CMAKE_MATCH_1}")
  endif()
  message(STATUS "${label}: ran under ${simulator_words} in ${figures}")
endfunction()

# The draw_cell example of docs/firmware.md as the document shows it, built
# with the document's options for the port and run as draw_cells.c is.
function(check_document_draw_cell port build)
  find_document_block(${SOURCE_DIR} c "int draw_cell(" block document)
  set(folder ${work}/document)
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/draw_cell_example.c "${block}")
  run_clean(${build} -I${folder} -c ${devices}/document_draw_cell.c -o ${folder}/draw.rel)
  run_clean(${build} ${work}/sdcc_main.rel ${folder}/draw.rel ${work}/sheet.rel
            -o ${folder}/draw.ihx)
  run_ucsim(${port} ${folder} ${port}-document cells)
endfunction()

function(check_sdcc port)
  ucsim_for(${port})
  list(GET simulator 0 simulator_program)
  need("sdcc (and sdcc-ucsim)" sdcc ${simulator_program})
  if(tools_missing)
    return()
  endif()
  pack_sheet()
  set(sdcc sdcc -m${port})
  if(port STREQUAL "mcs51")
    # The recipe of docs/firmware.md: the reader's records of 32-bit fields
    # do not fit the small model's 128 bytes of internal RAM, and without
    # --stack-auto its temporaries do not either.
    list(APPEND sdcc --model-large --stack-auto)
  endif()
  set(build ${sdcc} ${reader_include} -I${work})
  run_clean(${build} -c ${devices}/no_calls.c -o ${work}/no_calls.rel)
  run_clean(${build} -DCELLFILE_INLINE=static -c ${devices}/no_calls.c -o ${work}/no_calls.rel)
  check_misnumbered_texts(${port} ${sdcc})
  run_clean(${build} -c ${devices}/sdcc_main.c -o ${work}/sdcc_main.rel)
  set(storage "")
  if(port STREQUAL "mcs51")
    # The recipe of docs/firmware.md: the array in code memory.
    set(storage -DCELLPACK_DATA_STORAGE=__code)
  endif()
  run_clean(${build} ${storage} -c ${work}/sheet.c -o ${work}/sheet.rel)
  check_sdcc_placement(${work}/sheet.asm)
  foreach(variant texts "no texts")
    set(flags "")
    if(variant STREQUAL "no texts")
      set(flags -DCELLFILE_NO_TEXT)
    endif()
    string(REPLACE " " "-" name "${variant}")
    file(MAKE_DIRECTORY ${work}/${name})
    now(start)
    run_clean(${build} ${flags} -c ${devices}/draw_cells.c -o ${work}/${name}/draw_cells.rel)
    now(stop)
    math(EXPR ms "${stop} - ${start}")
    math(EXPR tenths "(${ms} % 1000) / 100")
    math(EXPR seconds "${ms} / 1000")
    variant_words(${variant} words)
    message(STATUS "SDCC ${port}: draw_cells.c (the reader ${words}) compiled in "
                   "${seconds}.${tenths} s")
    run_clean(${sdcc} ${work}/sdcc_main.rel ${work}/${name}/draw_cells.rel ${work}/sheet.rel
              -o ${work}/${name}/draw.ihx)
    run_ucsim(${port} ${work}/${name} ${port}-${name} ${variant})
  endforeach()
  check_document_draw_cell(${port} "${build}")
  foreach(probe "baseline;-DPROBE_BASELINE" "walk;" "texts;-DPROBE_TEXTS"
                "no-text;-DPROBE_TEXTS;-DCELLFILE_NO_TEXT")
    list(POP_FRONT probe name)
    file(MAKE_DIRECTORY ${work}/probe-${name})
    run_clean(${build} ${probe} ${devices}/size_probe.c -o ${work}/probe-${name}/probe.ihx)
    sdcc_size(${work}/probe-${name}/probe.map)
    report_size(${name} ${size_text} ${size_data})
  endforeach()
endfunction()

file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
if(READER_TARGET STREQUAL "gcc")
  check_host(gcc g++)
elseif(READER_TARGET STREQUAL "clang")
  check_host(clang clang++)
elseif(READER_TARGET STREQUAL "avr")
  check_avr()
elseif(READER_TARGET STREQUAL "6502")
  check_6502()
elseif(READER_TARGET STREQUAL "cortex_m")
  check_cortex_m()
elseif(READER_TARGET MATCHES "^(z80|sm83|stm8|mcs51)$")
  check_sdcc(${READER_TARGET})
else()
  message(FATAL_ERROR "unknown READER_TARGET '${READER_TARGET}'")
endif()
