# SPDX-License-Identifier: MIT
# Runs the Makefile that a document (README.md or one in docs/)
# shows, as it stands there, against cellpack installed into a temporary
# prefix: with cellpack on the PATH and PKG_CONFIG_PATH at its cellpack.pc,
# as the document says. The prefix's include/ holds a stand-in for the
# build machine's C library (host_c_library.cmake), which the flags of
# cellpack.pc must not reach. The sheet art/icons.bmp first has the worked
# example's 4 cells, then icons.bmp's 20: after one `make` the program must
# see the header's ICONS_CELL_COUNT and ICONS_SIZE agree with the data it
# links, so everything that includes the header was rebuilt.
#
# With INSTALLED set, the Makefile runs against the cellpack installed in
# the system as it is (the .deb's /usr: .ci/installed), with the PATH and
# pkg-config's search as they are. With CROSS set to avr or cortex_m, the
# compiler is that target's cross compiler with its options, as
# `make CC="..."`, and the program is examples/firmware/main.c, linked for
# the target, not run. A missing cross compiler or C library skips the
# test, unless CELLPACK_REQUIRE_TOOLCHAINS is set in the environment.
#
#   cmake -DCELLPACK_BUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DC_COMPILER=...
#         [-DINSTALLED=ON] [-DCROSS=avr|cortex_m] -P makefile_recipe_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/missing_toolchain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/document_blocks.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/host_c_library.cmake)

find_document_block(${SOURCE_DIR} "make" "cellpack -q --format=c" makefile document)
message(STATUS "the Makefile of ${document}")
foreach(tool make pkg-config)
  find_program(found ${tool} NO_CACHE)
  if(NOT found)
    message(STATUS "SKIPPED: ${tool} not found")
    return()
  endif()
  unset(found)
endforeach()

# Each cross target: its compiler with the options a program for it needs,
# a library of its C library (asked of the compiler), and the Debian
# packages of both.
set(avr_compiler avr-gcc -mmcu=atmega328p)
set(avr_library libc.a)
set(avr_packages "gcc-avr and avr-libc")
set(cortex_m_compiler arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb --specs=nano.specs
    --specs=nosys.specs)
set(cortex_m_library libc_nano.a)
set(cortex_m_packages "gcc-arm-none-eabi and libnewlib-arm-none-eabi")
if(CROSS)
  if(NOT DEFINED ${CROSS}_compiler)
    message(FATAL_ERROR "unknown CROSS '${CROSS}'")
  endif()
  list(GET ${CROSS}_compiler 0 compiler)
  find_program(found ${compiler} NO_CACHE)
  set(library NOTFOUND)
  if(found)
    execute_process(COMMAND ${${CROSS}_compiler} -print-file-name=${${CROSS}_library}
      OUTPUT_VARIABLE library OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT IS_ABSOLUTE "${library}")
    set(why "${compiler} or its ${${CROSS}_library} not found")
    missing_toolchain("${why} (Debian packages ${${CROSS}_packages})"
      "SKIPPED: ${why}; install Debian's ${${CROSS}_packages} to run this test")
  endif()
  list(JOIN ${CROSS}_compiler " " C_COMPILER)
endif()

set(project ${WORK_DIR}/project)
set(run_directory ${project})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${project}/art)
if(INSTALLED)
  set(make make "CC=${C_COMPILER}")
else()
  set(prefix ${WORK_DIR}/prefix)
  install_with_host_c_library(${CELLPACK_BUILD_DIR} ${prefix})
  set(make ${CMAKE_COMMAND} -E env "PATH=${prefix}/bin:$ENV{PATH}"
      "PKG_CONFIG_PATH=${prefix}/share/pkgconfig" make "CC=${C_COMPILER}")
endif()
file(WRITE ${project}/Makefile "${makefile}")
if(CROSS)
  file(COPY_FILE ${SOURCE_DIR}/examples/firmware/main.c ${project}/main.c)
else()
  file(WRITE ${project}/main.c [=[
#include <stdio.h>

#include "cellpack/cellfile.h"
#include "icons.h"

int main(void) {
    CellFile file;
    if (cellFileOpen(&file, icons, icons_size) != CELLFILE_OK) return 1;
    printf("%d cells\n", (int)file.cellCount);
    return file.cellCount == ICONS_CELL_COUNT && icons_size == ICONS_SIZE ? 0 : 2;
}
]=])
endif()

foreach(sheet worked-example icons)
  # make compares dates to the second on some file systems.
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
  file(COPY_FILE ${SOURCE_DIR}/examples/${sheet}.bmp ${project}/art/icons.bmp)
  file(TOUCH ${project}/art/icons.bmp)
  run(${make})
  if(CROSS)
    if(NOT EXISTS ${project}/device)
      message(FATAL_ERROR "make with ${sheet}.bmp linked no program:\n${run_output}")
    endif()
    message(STATUS "${sheet}.bmp: one make links the program with ${C_COMPILER}")
    continue()
  endif()
  execute_process(COMMAND ${project}/device RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "after one make with ${sheet}.bmp the program saw a header that does not "
                        "match its data (exit status ${status}): ${out}")
  endif()
  message(STATUS "${sheet}.bmp: one make, and the program agrees with its header: ${out}")
endforeach()
run(${make})
if(NOT run_output MATCHES "up to date|Nothing to be done")
  message(FATAL_ERROR "a make with nothing changed did something:\n${run_output}")
endif()
