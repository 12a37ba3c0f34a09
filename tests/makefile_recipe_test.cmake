# SPDX-License-Identifier: MIT
# Runs the Makefile that a document (README.md or one in docs/)
# shows, as it stands there, against cellpack installed into a temporary
# prefix: with cellpack on the PATH and PKG_CONFIG_PATH at its cellpack.pc,
# as the document says. The sheet art/icons.bmp first has the worked
# example's 4 cells, then icons.bmp's 20: after one `make` the program must
# see the header's ICONS_CELL_COUNT and ICONS_SIZE agree with the data it
# links, so everything that includes the header was rebuilt.
#
#   cmake -DCELLPACK_BUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DC_COMPILER=...
#         -P makefile_recipe_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/document_blocks.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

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

set(project ${WORK_DIR}/project)
set(run_directory ${project})
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${project}/art)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${CELLPACK_BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
file(WRITE ${project}/Makefile "${makefile}")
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

set(make ${CMAKE_COMMAND} -E env "PATH=${prefix}/bin:$ENV{PATH}"
    "PKG_CONFIG_PATH=${prefix}/share/pkgconfig" make CC=${C_COMPILER})
foreach(sheet worked-example icons)
  # make compares dates to the second on some file systems.
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
  file(COPY_FILE ${SOURCE_DIR}/examples/${sheet}.bmp ${project}/art/icons.bmp)
  file(TOUCH ${project}/art/icons.bmp)
  run(${make})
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
