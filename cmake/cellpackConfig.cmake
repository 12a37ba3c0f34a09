# SPDX-License-Identifier: MIT
# find_package(cellpack 1.1 CONFIG REQUIRED) gives:
#   cellpack::cellpack, cellpack::cellunpack  the installed tools (imported executables)
#   cellpack::cellfile                        the packed cell file reader header, from
#                                             include/cellpack-1/ (never include/ itself)
#   cellpack_add_sheet(TARGET t SHEET path [NAME ident] [STRICT])
#                                             packs a sheet into C source at build time
include("${CMAKE_CURRENT_LIST_DIR}/cellpackTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/CellpackAddSheet.cmake")
