# SPDX-License-Identifier: MIT
# cellpack_add_sheet(TARGET <target> SHEET <path> [NAME <ident>] [STRICT])
#
# Packs the cell sheet at build time into C source: <ident>.c and <ident>.h
# in a folder of the current build folder, added to <target> with that
# folder on its include path and linked with cellpack::cellfile, the
# reader header. NAME is the array's C name (default: the sheet's file
# name made into one). STRICT makes every cellpack warning fail the build.
# The sheet is packed again whenever it or cellpack changes. Two sheets
# that would give the same files in one folder stop the configure step.
#
# The build output stays quiet: cellpack's report and messages go to
# <ident>.log beside the outputs, and a failure names that file. The sheet is given to cellpack by its path
# relative to the project's source folder, from that folder, so the
# generated files hold no absolute path and are the same in every build
# folder.
#
# Which cellpack runs: CELLPACK_EXECUTABLE when it is set; otherwise, in a
# native build, cellpack::cellpack (the installed package's, or the one
# built alongside when cellpack is a subproject). In a cross build a tool
# built for the target cannot run here, so the function runs the found
# package's cellpack::cellpack when it runs on this machine (a host install
# found through CMAKE_PREFIX_PATH), and only then a cellpack on the PATH;
# the configure step names what it tried.
include_guard(GLOBAL)

# Whether the program at `path` runs on this machine: it answers
# --version as cellpack does. Asked once per path.
function(_cellpack_runs_here path out_var)
  string(MAKE_C_IDENTIFIER "${path}" key)
  get_property(known GLOBAL PROPERTY _CELLPACK_RUNS_${key} SET)
  if(NOT known)
    execute_process(COMMAND "${path}" --version RESULT_VARIABLE status OUTPUT_VARIABLE out
      ERROR_QUIET TIMEOUT 30)
    set(runs FALSE)
    if(status EQUAL 0 AND out MATCHES "^cellpack ")
      set(runs TRUE)
    endif()
    set_property(GLOBAL PROPERTY _CELLPACK_RUNS_${key} ${runs})
  endif()
  get_property(runs GLOBAL PROPERTY _CELLPACK_RUNS_${key})
  set(${out_var} ${runs} PARENT_SCOPE)
endfunction()

# Says once per configure which cellpack a cross build runs, and why.
function(_cellpack_say_choice text)
  get_property(said GLOBAL PROPERTY _CELLPACK_CHOICE_SAID)
  if(NOT said)
    message(STATUS "cellpack_add_sheet: cross build: ${text}")
    set_property(GLOBAL PROPERTY _CELLPACK_CHOICE_SAID TRUE)
  endif()
endfunction()

# In a cross build: the found package's cellpack when it runs here, else
# one on the PATH; stops the configure step, naming both tries, when
# neither is there.
function(_cellpack_choose_for_cross_build exe_var)
  if(TARGET cellpack::cellpack)
    get_target_property(imported cellpack::cellpack IMPORTED)
    if(imported)
      get_target_property(location cellpack::cellpack LOCATION)
      _cellpack_runs_here("${location}" runs)
      if(runs)
        _cellpack_say_choice("running the found package's cellpack, ${location}")
        set(${exe_var} "${location}" PARENT_SCOPE)
        return()
      endif()
      set(tried "the found package's cellpack::cellpack (${location}), which does not run on this "
                "machine")
    else()
      set(tried "cellpack::cellpack of this build, which is built for the target")
    endif()
  else()
    set(tried "no cellpack::cellpack (no find_package(cellpack) found one)")
  endif()
  string(CONCAT tried ${tried})
  find_program(CELLPACK_EXECUTABLE cellpack
    NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH NO_CMAKE_FIND_ROOT_PATH
    DOC "The cellpack that cellpack_add_sheet runs at build time (one built for this machine)")
  if(NOT CELLPACK_EXECUTABLE)
    message(FATAL_ERROR
      "cellpack_add_sheet: this is a cross build (CMAKE_CROSSCOMPILING is set), so cellpack must "
      "be one that runs on this machine. Tried: ${tried}; then the PATH, which has no cellpack. "
      "Install cellpack for the build machine and add its prefix to CMAKE_PREFIX_PATH, or set "
      "CELLPACK_EXECUTABLE to its path.")
  endif()
  _cellpack_say_choice("running ${CELLPACK_EXECUTABLE} from the PATH (tried first: ${tried})")
  set(${exe_var} "${CELLPACK_EXECUTABLE}" PARENT_SCOPE)
endfunction()

# Sets `exe_var` to the cellpack to run and `deps_var` to what the custom
# command must depend on so that a new cellpack packs again.
function(_cellpack_choose_executable exe_var deps_var)
  if(CELLPACK_EXECUTABLE)
    set(${exe_var} "${CELLPACK_EXECUTABLE}" PARENT_SCOPE)
    set(${deps_var} "${CELLPACK_EXECUTABLE}" PARENT_SCOPE)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    _cellpack_choose_for_cross_build(executable)
    set(${exe_var} "${executable}" PARENT_SCOPE)
    set(${deps_var} "${executable}" PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET cellpack::cellpack)
    message(FATAL_ERROR "cellpack_add_sheet: no cellpack::cellpack target: use "
                        "find_package(cellpack) or add cellpack as a subproject first, or set "
                        "CELLPACK_EXECUTABLE")
  endif()
  set(deps "$<TARGET_FILE:cellpack::cellpack>")
  # A target built alongside must also be built before the command runs.
  get_target_property(built cellpack::cellpack ALIASED_TARGET)
  if(built)
    list(APPEND deps ${built})
  endif()
  set(${exe_var} "$<TARGET_FILE:cellpack::cellpack>" PARENT_SCOPE)
  set(${deps_var} "${deps}" PARENT_SCOPE)
endfunction()

# The output files' name when NAME is not given: the sheet's file name
# without its extension, with what a C name cannot hold made `_`, as
# cellpack itself derives the array's name from the output file's name.
function(_cellpack_file_stem sheet out_var)
  get_filename_component(stem "${sheet}" NAME_WLE)
  string(REGEX REPLACE "[^A-Za-z0-9_]" "_" stem "${stem}")
  if(stem STREQUAL "")
    set(stem cells)
  elseif(stem MATCHES "^[0-9]")
    set(stem "cells_${stem}")
  elseif(stem MATCHES "^_")
    set(stem "cells${stem}")
  endif()
  set(${out_var} "${stem}" PARENT_SCOPE)
endfunction()

# Two sheets packed into the same files would give one custom command two
# rules and leave the build to embed either; stop at configure time instead.
function(_cellpack_claim_name stem sheet target folder)
  get_property(previous DIRECTORY PROPERTY _CELLPACK_SHEET_${stem})
  if(previous)
    message(FATAL_ERROR
      "cellpack_add_sheet: ${previous} and the sheet ${sheet} (target ${target}) would both be "
      "packed into ${stem}.c and ${stem}.h in ${folder}. Pass NAME to one of them to give it "
      "files of its own.")
  endif()
  set_property(DIRECTORY PROPERTY _CELLPACK_SHEET_${stem} "the sheet ${sheet} (target ${target})")
endfunction()

function(cellpack_add_sheet)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "STRICT" "TARGET;SHEET;NAME" "")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "cellpack_add_sheet: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_TARGET OR NOT ARG_SHEET)
    message(FATAL_ERROR "cellpack_add_sheet: TARGET and SHEET are required")
  endif()
  if(NOT TARGET ${ARG_TARGET})
    message(FATAL_ERROR "cellpack_add_sheet: '${ARG_TARGET}' is not a target")
  endif()

  get_filename_component(sheet "${ARG_SHEET}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(RELATIVE_PATH relative_sheet "${PROJECT_SOURCE_DIR}" "${sheet}")
  if(ARG_NAME)
    set(stem "${ARG_NAME}")
  else()
    _cellpack_file_stem("${sheet}" stem)
  endif()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/cellpack_sheets")
  set(source "${folder}/${stem}.c")
  set(header "${folder}/${stem}.h")
  set(log "${folder}/${stem}.log")
  _cellpack_claim_name("${stem}" "${relative_sheet}" "${ARG_TARGET}" "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  _cellpack_choose_executable(executable executable_deps)

  add_custom_command(
    OUTPUT "${source}" "${header}"
    COMMAND "${CMAKE_COMMAND}" "-DCELLPACK=${executable}" "-DSHEET=${relative_sheet}"
            "-DSOURCE=${source}" "-DHEADER=${header}" "-DNAME=${ARG_NAME}"
            "-DSTRICT=${ARG_STRICT}" "-DLOG=${log}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CellpackRunSheet.cmake"
    DEPENDS "${sheet}" ${executable_deps} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CellpackRunSheet.cmake"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Packing cell sheet ${relative_sheet} into ${stem}.c"
    VERBATIM)

  # The source compiles as C++ too, for a project that has no C enabled.
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT "C" IN_LIST languages)
    set_source_files_properties("${source}" PROPERTIES LANGUAGE CXX)
  endif()
  target_sources(${ARG_TARGET} PRIVATE "${source}" "${header}")
  target_include_directories(${ARG_TARGET} PRIVATE "${folder}")
  target_link_libraries(${ARG_TARGET} PRIVATE cellpack::cellfile)
endfunction()
