# cellpack_add_sheet(TARGET <target> SHEET <path> [NAME <ident>] [STRICT])
#
# Packs the cell sheet at build time into C source: <ident>.c and <ident>.h
# in a folder of the current build folder, added to <target> with that
# folder on its include path and linked with cellpack::cellfile, the
# reader header. NAME is the array's C name (default: the sheet's file
# name made into one). STRICT makes every cellpack warning fail the build.
# The sheet is packed again whenever it or cellpack changes.
#
# The build output stays quiet: cellpack's report and messages go to
# <ident>.log beside the outputs, and a failure names that file. The sheet is given to cellpack by its path
# relative to the project's source folder, from that folder, so the
# generated files hold no absolute path and are the same in every build
# folder.
#
# Which cellpack runs: CELLPACK_EXECUTABLE when it is set; otherwise, in a
# native build, cellpack::cellpack (the installed package's, or the one
# built alongside when cellpack is a subproject); in a cross build, where a
# tool built for the target cannot run here, a cellpack on the PATH.
include_guard(GLOBAL)

# Sets `exe_var` to the cellpack to run and `deps_var` to what the custom
# command must depend on so that a new cellpack packs again.
function(_cellpack_choose_executable exe_var deps_var)
  if(NOT CELLPACK_EXECUTABLE AND CMAKE_CROSSCOMPILING)
    find_program(CELLPACK_EXECUTABLE cellpack
      NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH NO_CMAKE_FIND_ROOT_PATH
      DOC "The cellpack that cellpack_add_sheet runs at build time (one built for this machine)")
    if(NOT CELLPACK_EXECUTABLE)
      message(FATAL_ERROR
        "cellpack_add_sheet: this is a cross build (CMAKE_CROSSCOMPILING is set), so a cellpack "
        "built for the target cannot run on this machine, and no cellpack was found on the PATH. "
        "Install cellpack for the build machine or set CELLPACK_EXECUTABLE to its path.")
    endif()
  endif()
  if(CELLPACK_EXECUTABLE)
    set(${exe_var} "${CELLPACK_EXECUTABLE}" PARENT_SCOPE)
    set(${deps_var} "${CELLPACK_EXECUTABLE}" PARENT_SCOPE)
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
