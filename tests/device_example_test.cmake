# SPDX-License-Identifier: MIT
# Builds examples/device the way a user would, against cellpack either
# installed into a temporary prefix (MODE=installed) or added as a
# subproject with FetchContent (MODE=subproject), and checks that:
#   - the device's drawing of every cell matches cellpack's own report of
#     that cell (its box and preview rows, without the padding positions,
#     with X, a pixel packed as code 0, read as 0);
#   - the generated files hold no absolute path of the build machine;
#   - a build with nothing changed packs nothing, and touching the sheet
#     (or, installed, the cellpack executable) packs it again;
#   - a sheet that cannot be packed fails the build with cellpack's message
#     and the path of the log, and leaves the generated files alone;
#   - (installed) the same drawing from a plain compiler call with the
#     include path from cellpack.pc;
#   - (installed) a cross build runs the found package's cellpack when it
#     runs here; one whose cellpack does not stops at configure time naming
#     what it tried, and configures with CELLPACK_EXECUTABLE;
#   - (installed) two sheets of one file name stop the configure step;
#   - (installed) examples/firmware cross-compiles and links for a
#     Cortex-M with its toolchain file, when arm-none-eabi-gcc is there;
#   - (installed) none of the builds above reaches the prefix's include/,
#     which holds a stand-in for the build machine's C library
#     (host_c_library.cmake): a cross build against a package in /usr
#     would take the host's <stdint.h> from there;
#   - (subproject) cmake --install installs nothing of cellpack, unless
#     CELLPACK_INSTALL is on.
#
#   cmake -DMODE=... -DCELLPACK_BUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=...
#         -DGENERATOR=... -DC_COMPILER=... -DCXX_COMPILER=... -P device_example_test.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/missing_toolchain.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/host_c_library.cmake)

# Builds the device and sets `packed` to whether the build packed the sheet.
function(build_device)
  run(${CMAKE_COMMAND} --build ${device_build} --target device -j 8)
  string(FIND "${run_output}" "Packing cell sheet ../icons.bmp into icons.c" found)
  if(found EQUAL -1)
    set(packed FALSE PARENT_SCOPE)
  else()
    set(packed TRUE PARENT_SCOPE)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/expected_drawings.cmake)

function(check_drawings device cellpack)
  run(${cellpack} ${work}/examples/icons.bmp ${work}/icons.bin)
  read_report("${run_output}")
  set(expected_7 "${expected_7}" PARENT_SCOPE)
  if(cell_count LESS 1)
    message(FATAL_ERROR "no cells in the report:\n${run_output}")
  endif()
  math(EXPR last "${cell_count} - 1")
  foreach(n RANGE 0 ${last})
    run(${device} ${n})
    if(NOT run_output STREQUAL expected_${n})
      message(FATAL_ERROR "cell ${n}: the device drew\n${run_output}\nbut cellpack reported\n"
                          "${expected_${n}}")
    endif()
  endforeach()
  message(STATUS "the device drew all ${cell_count} cells as cellpack reported them")
endfunction()

function(check_no_absolute_paths)
  foreach(file icons.c icons.h)
    file(READ ${device_build}/cellpack_sheets/${file} text)
    foreach(path "${work}" "${SOURCE_DIR}" "${CELLPACK_BUILD_DIR}")
      string(FIND "${text}" "${path}" found)
      if(NOT found EQUAL -1)
        message(FATAL_ERROR "${file} holds the build machine's path ${path}")
      endif()
    endforeach()
  endforeach()
endfunction()

# The report of the pack goes to the log beside the generated files.
function(check_log)
  file(READ ${device_build}/cellpack_sheets/icons.log log)
  string(FIND "${log}" "Creating Main Bitmap\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "icons.log does not hold cellpack's report:\n${log}")
  endif()
endfunction()

function(check_rebuilds)
  build_device()
  if(packed)
    message(FATAL_ERROR "a build with nothing changed packed the sheet again")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
  file(TOUCH ${work}/examples/icons.bmp)
  build_device()
  if(NOT packed)
    message(FATAL_ERROR "touching the sheet did not make the build pack it again")
  endif()
  if(MODE STREQUAL "installed")
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
    file(TOUCH ${work}/prefix/bin/cellpack)
    build_device()
    if(NOT packed)
      message(FATAL_ERROR "a new cellpack did not make the build pack the sheet again")
    endif()
  endif()
endfunction()

function(check_failed_pack)
  file(READ ${device_build}/cellpack_sheets/icons.c before)
  file(COPY_FILE ${work}/examples/icons.bmp ${work}/icons-good.bmp)
  file(WRITE ${work}/examples/icons.bmp "BM not a sheet")
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${device_build} --target device
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(COPY_FILE ${work}/icons-good.bmp ${work}/examples/icons.bmp)
  set(log ${device_build}/cellpack_sheets/icons.log)
  if(status EQUAL 0)
    message(FATAL_ERROR "a sheet that cannot be packed did not fail the build")
  endif()
  foreach(wanted "cellpack: cannot load sheet '../icons.bmp'" "${log}")
    string(FIND "${out}" "${wanted}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "the failed build does not say '${wanted}':\n${out}")
    endif()
  endforeach()
  file(READ ${device_build}/cellpack_sheets/icons.c after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "a failed pack changed icons.c")
  endif()
endfunction()

# The plain-Make way: cellpack writes the source and header, pkg-config
# gives the reader header's include path, one compiler call builds it all.
function(check_plain_build prefix)
  find_program(pkg_config pkg-config NO_CACHE)
  if(NOT pkg_config)
    message(STATUS "pkg-config not found: plain build check skipped")
    return()
  endif()
  set(plain ${work}/plain)
  file(MAKE_DIRECTORY ${plain})
  run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/share/pkgconfig
      ${pkg_config} --cflags cellpack)
  string(STRIP "${run_output}" cflags)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  run(${prefix}/bin/cellpack -q --format=c --name=icons --header=${plain}/icons.h
      ${work}/examples/icons.bmp ${plain}/icons.c)
  run(${C_COMPILER} -std=c99 -Wall -Wextra -Wpedantic -Werror ${cflags} -I${plain}
      ${work}/examples/device/main.c ${plain}/icons.c -o ${plain}/device)
  run(${plain}/device 7)
  if(NOT run_output STREQUAL expected_7)
    message(FATAL_ERROR "the plain build drew cell 7 as\n${run_output}")
  endif()
endfunction()

# A cross build (CMAKE_SYSTEM_NAME set): the found package's cellpack runs
# when it runs here, even with no cellpack on the PATH; a package whose
# cellpack does not run here stops the configure step naming both tries,
# unless CELLPACK_EXECUTABLE is set.
function(check_cross_build prefix)
  find_program(host_cellpack cellpack PATHS /usr/bin /bin NO_DEFAULT_PATH NO_CACHE)
  if(host_cellpack)
    message(STATUS "a cellpack is installed in /usr/bin: cross build check skipped")
    return()
  endif()
  set(cross -DCMAKE_SYSTEM_NAME=Generic -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
      -DCMAKE_C_COMPILER=${C_COMPILER} -G ${GENERATOR})
  set(no_path ${CMAKE_COMMAND} -E env PATH=/usr/bin:/bin)
  run(${no_path} ${CMAKE_COMMAND} -S ${work}/examples/device -B ${work}/cross ${cross}
      -DCMAKE_PREFIX_PATH=${prefix})
  string(FIND "${run_output}" "running the found package's cellpack, ${prefix}/bin/cellpack" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the cross build does not say it runs the package's cellpack:\n${run_output}")
  endif()
  run(${no_path} ${CMAKE_COMMAND} --build ${work}/cross --target device)
  if(NOT EXISTS ${work}/cross/cellpack_sheets/icons.c)
    message(FATAL_ERROR "the cross build did not pack the sheet")
  endif()

  # The same package, with a cellpack that does not run here.
  file(COPY ${prefix}/ DESTINATION ${work}/elsewhere)
  file(WRITE ${work}/elsewhere/bin/cellpack "#!/bin/sh\nexit 1\n")
  file(REMOVE_RECURSE ${work}/cross)
  execute_process(
    COMMAND ${no_path} ${CMAKE_COMMAND} -S ${work}/examples/device -B ${work}/cross ${cross}
            -DCMAKE_PREFIX_PATH=${work}/elsewhere
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  foreach(wanted "this is a cross build" "${work}/elsewhere/bin/cellpack" "the PATH, which has no")
    string(FIND "${out}" "${wanted}" found)
    if(status EQUAL 0 OR found EQUAL -1)
      message(FATAL_ERROR "a cross build without a cellpack that runs here did not stop saying "
                          "'${wanted}':\n${out}")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${work}/cross)
  run(${CMAKE_COMMAND} -S ${work}/examples/device -B ${work}/cross ${cross}
      -DCMAKE_PREFIX_PATH=${work}/elsewhere -DCELLPACK_EXECUTABLE=${prefix}/bin/cellpack)
endfunction()

# examples/firmware built for a Cortex-M with its toolchain file, against
# the installed package: the sheet is packed by the package's cellpack and
# the program linked with newlib nano. Needs Debian's gcc-arm-none-eabi and
# libnewlib-arm-none-eabi; without them it is left out, or fails when
# CELLPACK_REQUIRE_TOOLCHAINS is set.
function(check_firmware_build prefix)
  find_program(arm_gcc arm-none-eabi-gcc NO_CACHE)
  set(nano NOTFOUND)
  if(arm_gcc)
    execute_process(COMMAND ${arm_gcc} -print-file-name=libc_nano.a OUTPUT_VARIABLE nano
      OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT IS_ABSOLUTE "${nano}")
    set(why "arm-none-eabi-gcc or newlib nano not found (Debian packages gcc-arm-none-eabi and "
            "libnewlib-arm-none-eabi)")
    missing_toolchain("${why}" "${why}: the Cortex-M build of examples/firmware is left out")
  endif()
  set(firmware ${work}/firmware-build)
  run(${CMAKE_COMMAND} -S ${work}/examples/firmware -B ${firmware} -G ${GENERATOR}
      --toolchain ${work}/examples/firmware/arm-none-eabi.cmake -DCMAKE_PREFIX_PATH=${prefix})
  string(FIND "${run_output}" "running the found package's cellpack, ${prefix}/bin/cellpack" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the firmware build does not run the package's cellpack:\n${run_output}")
  endif()
  run(${CMAKE_COMMAND} --build ${firmware})
  if(NOT EXISTS ${firmware}/firmware.elf)
    message(FATAL_ERROR "the firmware build linked no firmware.elf:\n${run_output}")
  endif()
  message(STATUS "examples/firmware links for a Cortex-M against the installed package")
endfunction()

# Two sheets of one file name in one folder stop the configure step with a
# message that names both and says to pass NAME; with NAME it configures.
function(check_same_names prefix)
  set(project ${work}/same-names)
  foreach(size small large)
    file(COPY ${work}/examples/icons.bmp DESTINATION ${project}/art/${size})
    file(RENAME ${project}/art/${size}/icons.bmp ${project}/art/${size}/font.bmp)
  endforeach()
  file(WRITE ${project}/main.c "int main(void) { return 0; }\n")
  foreach(name "" "NAME large_font")
    file(WRITE ${project}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.20)
project(same_names LANGUAGES C)
find_package(cellpack CONFIG REQUIRED)
add_executable(two main.c)
cellpack_add_sheet(TARGET two SHEET art/small/font.bmp)
cellpack_add_sheet(TARGET two SHEET art/large/font.bmp ${name})
")
    file(REMOVE_RECURSE ${project}/build)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${project}/build -G ${GENERATOR}
      -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REGEX REPLACE "[ \n]+" " " flat "${out}")
    if(name STREQUAL "")
      foreach(wanted "art/small/font.bmp" "art/large/font.bmp" "Pass NAME")
        string(FIND "${flat}" "${wanted}" found)
        if(status EQUAL 0 OR found EQUAL -1)
          message(FATAL_ERROR "two sheets named font did not stop the configure step saying "
                              "'${wanted}':\n${out}")
        endif()
      endforeach()
    elseif(NOT status EQUAL 0)
      message(FATAL_ERROR "NAME did not part the two sheets:\n${out}")
    endif()
  endforeach()
endfunction()

# As a subproject cellpack installs nothing, unless CELLPACK_INSTALL is on.
function(check_subproject_installs build)
  run(${CMAKE_COMMAND} --install ${build} --prefix ${work}/super-prefix)
  file(GLOB_RECURSE installed ${work}/super-prefix/*)
  if(installed)
    message(FATAL_ERROR "the subproject installed files:\n${installed}")
  endif()
  run(${CMAKE_COMMAND} -S ${work}/super -B ${build} -DCELLPACK_INSTALL=ON)
  run(${CMAKE_COMMAND} --build ${build} -j 6)
  run(${CMAKE_COMMAND} --install ${build} --prefix ${work}/super-prefix)
  if(NOT EXISTS ${work}/super-prefix/include/cellpack/cellfile.h)
    message(FATAL_ERROR "CELLPACK_INSTALL=ON did not install the reader")
  endif()
endfunction()

set(work ${WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/examples)
# A copy of the example as a user's project, with the sheet one folder up
# as in the repository, so touching and breaking the sheet stays in here.
file(COPY ${SOURCE_DIR}/examples/device ${SOURCE_DIR}/examples/firmware
  DESTINATION ${work}/examples)
file(COPY ${SOURCE_DIR}/examples/icons.bmp DESTINATION ${work}/examples)
set(device_build ${work}/device-build)

if(MODE STREQUAL "installed")
  install_with_host_c_library(${CELLPACK_BUILD_DIR} ${work}/prefix)
  run(${CMAKE_COMMAND} -S ${work}/examples/device -B ${device_build} -G ${GENERATOR}
      -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${work}/prefix)
  set(device ${device_build}/device)
  set(cellpack ${work}/prefix/bin/cellpack)
elseif(MODE STREQUAL "subproject")
  # A project that takes cellpack's sources with FetchContent; the example's
  # own find_package(cellpack) then finds the subproject.
  file(MAKE_DIRECTORY ${work}/super)
  file(WRITE ${work}/super/CMakeLists.txt "
cmake_minimum_required(VERSION 3.24)
project(super LANGUAGES C CXX)
include(FetchContent)
FetchContent_Declare(cellpack SOURCE_DIR \"${SOURCE_DIR}\" OVERRIDE_FIND_PACKAGE)
FetchContent_MakeAvailable(cellpack)
add_subdirectory(../examples/device device)
")
  run(${CMAKE_COMMAND} -S ${work}/super -B ${work}/super-build -G ${GENERATOR}
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=${C_COMPILER}
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
  set(device_build ${work}/super-build/device)
  set(device ${device_build}/device)
  set(cellpack ${work}/super-build/_deps/cellpack-build/cellpack)
else()
  message(FATAL_ERROR "MODE must be installed or subproject")
endif()

build_device()
if(NOT packed)
  message(FATAL_ERROR "the first build did not pack the sheet:\n${run_output}")
endif()
check_drawings(${device} ${cellpack})
check_no_absolute_paths()
check_log()
check_rebuilds()
check_failed_pack()
if(MODE STREQUAL "installed")
  check_plain_build(${work}/prefix)
  check_cross_build(${work}/prefix)
  check_same_names(${work}/prefix)
  check_firmware_build(${work}/prefix)
else()
  check_subproject_installs(${work}/super-build)
endif()
