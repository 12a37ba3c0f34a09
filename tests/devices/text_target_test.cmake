# SPDX-License-Identifier: MIT
# The draw_text example of docs/firmware.md, as the document shows it, on
# one target (TEXT_TARGET):
#   host      this machine's C compiler, as C89 and C99
#   cortex_m  arm-none-eabi-gcc (Cortex-M3) as C89 and C99, run under QEMU
#             with semihosting
# each without a warning. The fonts:
#   text_font, text_font_run  tests/devices/text_font.sheet, a hand-drawn
#       sheet, packed into C source with text_font.metrics (codes in a
#       table) and with text_font_run.metrics (codes in one run); the
#       program draws TEXT_DRAWN_LINE (text_line.h);
#   tiny_gray, tiny_mono  tests/fonts/tiny.ttf packed by cellpack at 10
#       pixels in 4 levels (codes in a table, out of code order) and in 2
#       (codes in one run, most of them missing from the font), with the
#       metrics file and the sheet (--sheet-out) it generates; the program
#       draws TEXT_TINY_LINE (without FreeType, FONTS=OFF, these are left
#       out).
# Every pixel the program draws must be the one font_fixture draws on this
# machine from the sheet (the drawing, or the generated sheet's BMP read
# back) and the metrics file, without the reader or the packed data.
#
# A toolchain that is missing skips the test, saying which Debian package
# holds it, unless CELLPACK_REQUIRE_TOOLCHAINS is set in the environment.
#
#   cmake -DTEXT_TARGET=... -DCELLPACK=... -DFONT_FIXTURE=... -DC_COMPILER=...
#         -DFONTS=ON|OFF -DSOURCE_DIR=... -DWORK_DIR=... -P text_target_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../missing_toolchain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../run_step.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../document_blocks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/program_output.cmake)

set(devices ${SOURCE_DIR}/tests/devices)
set(work ${WORK_DIR})
set(warnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# The font as C source, for each metrics file in a folder of its own, and
# the example copied out of the document.
run(${FONT_FIXTURE} sheet ${devices}/text_font.sheet ${work}/font.bmp)
set(fonts text_font text_font_run)
foreach(font IN LISTS fonts)
  file(MAKE_DIRECTORY ${work}/${font})
  run(${CELLPACK} -q --format=c --name=font --header=${work}/${font}/font.h
      --metrics=${devices}/${font}.metrics ${work}/font.bmp ${work}/${font}/font.c)
  run(${FONT_FIXTURE} draw ${devices}/text_font.sheet ${devices}/${font}.metrics)
  set(expected_${font} "${run_output}")
endforeach()
if(FONTS)
  set(tiny_gray_options --levels=4 --codes=103,32,77,65)
  set(tiny_mono_options --levels=2 --codes=65-103)
  foreach(font tiny_gray tiny_mono)
    set(folder ${work}/${font})
    file(MAKE_DIRECTORY ${folder})
    run(${CELLPACK} -q --size=10 ${${font}_options} --format=c --name=font
        --header=${folder}/font.h --metrics=${folder}/font.metrics --sheet-out=${folder}/sheet.bmp
        ${SOURCE_DIR}/tests/fonts/tiny.ttf ${folder}/font.c)
    run(${FONT_FIXTURE} draw-bmp ${folder}/sheet.bmp ${folder}/font.metrics)
    set(expected_${font} "${run_output}")
    set(defines_${font} -DTEXT_FONT_TINY)
    list(APPEND fonts ${font})
  endforeach()
endif()
find_document_block(${SOURCE_DIR} c "int draw_text(" block document)
file(WRITE ${work}/draw_text_example.c "${block}")

# Compares what a run of the program wrote, from its "begin" line to its
# "end" line (an emulator adds lines of its own around them).
function(check_text label font output)
  set(expected "${expected_${font}}")
  program_output(${label} "${output}" drawn)
  expect_program_output(${label} "${drawn}" "${expected}" "the text differs from the sheet's"
                        ${work})
  message(STATUS "${label}: drew the text pixel for pixel as the sheet has it")
endfunction()

if(TEXT_TARGET STREQUAL "host")
  foreach(font IN LISTS fonts)
    set(includes -I${SOURCE_DIR}/include -I${work}/${font} -I${work} -I${devices})
    foreach(standard c89 c99)
      run(${C_COMPILER} -std=${standard} ${warnings} ${includes} ${defines_${font}}
          ${devices}/stdio_main.c
          ${devices}/draw_text_main.c ${work}/${font}/font.c -o ${work}/${font}/text-${standard})
      run(${work}/${font}/text-${standard})
      check_text(host-${font}-${standard} ${font} "${run_output}")
    endforeach()
  endforeach()
elseif(TEXT_TARGET STREQUAL "cortex_m")
  foreach(program arm-none-eabi-gcc qemu-system-arm)
    find_program(found ${program} NO_CACHE)
    if(NOT found)
      missing_toolchain(
        "cortex_m: ${program} not found (Debian packages gcc-arm-none-eabi, libnewlib-arm-none-eabi, qemu-system-arm)"
        "SKIPPED: cortex_m: ${program} not found; install Debian's gcc-arm-none-eabi, libnewlib-arm-none-eabi and qemu-system-arm to run this test")
    endif()
    unset(found)
  endforeach()
  set(arm_gcc arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -Os -ffunction-sections -fdata-sections)
  set(link -nostartfiles -nodefaultlibs -T ${devices}/cortex_m.ld -Wl,--gc-sections)
  set(libraries -Wl,--start-group -lc_nano -lgcc -Wl,--end-group)
  # The font placed as docs/firmware.md places it on ARM.
  set(placed
      "-DCELLPACK_DATA_ATTRIBUTES=__attribute__((section(\".rodata.cells\"), aligned(4)))")
  foreach(font IN LISTS fonts)
    set(includes -I${SOURCE_DIR}/include -I${work}/${font} -I${work} -I${devices})
    foreach(standard c89 c99)
      set(elf ${work}/${font}/text-${standard}.elf)
      run(${arm_gcc} -std=${standard} ${warnings} ${includes} ${defines_${font}} ${placed} ${link}
          ${devices}/cortex_m_main.c ${devices}/draw_text_main.c ${work}/${font}/font.c
          ${libraries} -o ${elf})
      run(qemu-system-arm -M lm3s6965evb -nographic -monitor none -serial none
          -semihosting-config enable=on,target=native -kernel ${elf})
      check_text(cortex_m-${font}-${standard} ${font} "${run_output}")
    endforeach()
  endforeach()
else()
  message(FATAL_ERROR "unknown TEXT_TARGET '${TEXT_TARGET}'")
endif()
