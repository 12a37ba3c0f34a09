# SPDX-License-Identifier: MIT
# Packs sheets with --format=c and compiles the result with every C and C++
# compiler found among gcc, g++, clang and clang++, strictly and with
# warnings as errors: as C99, as C++, and mixed (the data compiled in one
# language, the program that reads it in the other), which links only when
# the extern "C" declarations are right. Each program must see exactly the
# bytes --format=bin writes.
#
#   cmake -DCELLPACK=... -DSOURCE_DIR=... -DWORK_DIR=... -P c_source_compile_test.cmake
cmake_minimum_required(VERSION 3.20)

set(c_flags -std=c99 -Wall -Wextra -Wpedantic -Werror)
set(cxx_flags -x c++ -std=c++11 -Wall -Wextra -Wpedantic -Werror)
set(attributes "-DCELLPACK_DATA_ATTRIBUTES=__attribute__((section(\".rodata.cells\"), aligned(4)))")

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

# Compiles `data` (a generated source) with `data_compiler` and the test program with
# `main_compiler`, each with its language's flags, links them and runs the
# program against the binary file.
function(check_build label data data_compiler data_flags main_compiler main_flags linker)
  set(folder ${WORK_DIR}/${label})
  file(MAKE_DIRECTORY ${folder})
  run(${data_compiler} ${data_flags} ${ARGN} -c ${data} -o ${folder}/data.o)
  run(${main_compiler} ${main_flags} ${ARGN} -I${WORK_DIR} -c ${SOURCE_DIR}/c_source_link_test.c
      -o ${folder}/main.o)
  run(${linker} ${folder}/data.o ${folder}/main.o -o ${folder}/program)
  run(${folder}/program ${WORK_DIR}/sheet_data.bin)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(cxx_of_gcc g++)
set(cxx_of_clang clang++)
set(checked 0)
foreach(sheet worked-example icons)
  run(${CELLPACK} -q ${SOURCE_DIR}/../examples/${sheet}.bmp ${WORK_DIR}/sheet_data.bin)
  run(${CELLPACK} -q --format=c --name=sheet_data --header=${WORK_DIR}/sheet_data.h
      ${SOURCE_DIR}/../examples/${sheet}.bmp ${WORK_DIR}/sheet_data.c)
  # Without --header the source must still give its symbols C linkage alone.
  file(MAKE_DIRECTORY ${WORK_DIR}/bare)
  run(${CELLPACK} -q --format=c ${SOURCE_DIR}/../examples/${sheet}.bmp ${WORK_DIR}/bare/sheet_data.c)
  set(data ${WORK_DIR}/sheet_data.c)
  set(bare ${WORK_DIR}/bare/sheet_data.c)
  foreach(cc_name gcc clang)
    set(cxx_name ${cxx_of_${cc_name}})
    find_program(cc NAMES ${cc_name} NO_CACHE)
    find_program(cxx NAMES ${cxx_name} NO_CACHE)
    if(NOT cc OR NOT cxx)
      message(STATUS "${cc_name} or ${cxx_name} not found: skipped")
      continue()
    endif()
    check_build(${sheet}-${cc_name}-c99 ${data} ${cc} "${c_flags}" ${cc} "${c_flags}" ${cc})
    check_build(${sheet}-${cc_name}-cxx ${data} ${cxx} "${cxx_flags}" ${cxx} "${cxx_flags}" ${cxx})
    check_build(${sheet}-${cc_name}-c-data-cxx-main ${data} ${cc} "${c_flags}" ${cxx} "${cxx_flags}"
                ${cxx})
    check_build(${sheet}-${cc_name}-cxx-data-c-main ${data} ${cxx} "${cxx_flags}" ${cc} "${c_flags}"
                ${cxx})
    check_build(${sheet}-${cc_name}-bare-cxx-data-c-main ${bare} ${cxx} "${cxx_flags}" ${cc}
                "${c_flags}" ${cxx})
    check_build(${sheet}-${cc_name}-placed ${data} ${cc} "${c_flags}" ${cc} "${c_flags}" ${cc}
                ${attributes} -DEXPECT_ALIGNMENT=4)
    math(EXPR checked "${checked} + 1")
  endforeach()
endforeach()
# A header and a source from different runs must not build: the source of
# the worked example against the header of the icons sheet stops at its
# check, naming the mismatch, instead of reading past the array.
set(mixed ${WORK_DIR}/mixed)
file(MAKE_DIRECTORY ${mixed})
run(${CELLPACK} -q --format=c --name=sheet_data --header=${mixed}/sheet_data.h
    ${SOURCE_DIR}/../examples/worked-example.bmp ${mixed}/sheet_data.c)
run(${CELLPACK} -q --format=c --name=sheet_data --header=${mixed}/sheet_data.h
    ${SOURCE_DIR}/../examples/icons.bmp ${mixed}/other.c)
find_program(cc NAMES gcc clang cc NO_CACHE)
if(cc)
  execute_process(COMMAND ${cc} ${c_flags} -c ${mixed}/sheet_data.c -o ${mixed}/data.o
    RESULT_VARIABLE status ERROR_VARIABLE out OUTPUT_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "the header is not the one packed with this file")
    message(FATAL_ERROR "a source built against another run's header (status ${status}):\n${out}")
  endif()
endif()

# With metrics the same: a source whose codes are a table does not build
# against the header of a run whose codes are one run, nor against a header
# without metrics; and each source with metrics compiles cleanly as C99 and
# as C++ beside its own header.
set(values "cell-width 6\ncell-height 5\norigin-x 1\nbaseline 4\nline-height 6\n")
file(WRITE ${mixed}/run.txt "${values}U+0041 A 7\nU+0042 B 6\nU+0043 C 5\n")
file(WRITE ${mixed}/list.txt "${values}U+0041 A 7\nU+0043 C 5\nU+00B0 4\n")
set(metrics ${WORK_DIR}/metrics)
foreach(kind run list)
  file(MAKE_DIRECTORY ${metrics}/${kind})
  run(${CELLPACK} -q --format=c --name=font --header=${metrics}/${kind}/font.h
      --metrics=${mixed}/${kind}.txt ${SOURCE_DIR}/../examples/worked-example.bmp
      ${metrics}/${kind}/font.c)
endforeach()
file(MAKE_DIRECTORY ${metrics}/none)
run(${CELLPACK} -q --format=c --name=font --header=${metrics}/none/font.h
    ${SOURCE_DIR}/../examples/worked-example.bmp ${metrics}/none/font.c)
if(cc)
  foreach(pair "list;run" "run;list" "run;none" "list;none")
    list(GET pair 0 source)
    list(GET pair 1 header)
    # The source beside the other header, which its #include then finds.
    file(COPY_FILE ${metrics}/${source}/font.c ${metrics}/${header}/other.c)
    execute_process(COMMAND ${cc} ${c_flags} -c ${metrics}/${header}/other.c
                            -o ${metrics}/mixed.o
      RESULT_VARIABLE status ERROR_VARIABLE out OUTPUT_VARIABLE out)
    if(status EQUAL 0 OR NOT out MATCHES "the header is not the one packed with this file")
      message(FATAL_ERROR "the ${source} source built against the ${header} header (status "
                          "${status}):\n${out}")
    endif()
  endforeach()
  foreach(kind run list)
    run(${cc} ${c_flags} -c ${metrics}/${kind}/font.c -o ${metrics}/${kind}/font.o)
  endforeach()
endif()
find_program(cxx NAMES g++ clang++ NO_CACHE)
if(cxx)
  foreach(kind run list)
    run(${cxx} ${cxx_flags} -c ${metrics}/${kind}/font.c -o ${metrics}/${kind}/font-cxx.o)
  endforeach()
endif()

if(checked EQUAL 0)
  message(FATAL_ERROR "no C compiler pair found to check the generated source with")
endif()
message(STATUS "generated source checked with ${checked} compiler pairs")
