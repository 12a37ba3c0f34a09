# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place: the tools, their manual pages, the
# reader header, the documents, and the package that find_package(cellpack)
# and pkg-config read. Every version in it comes from project(VERSION).
include(CMakePackageConfigHelpers)

set(CELLPACK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cellpack)

install(TARGETS cellpack cellunpack EXPORT cellpackTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS cellpack_cellfile EXPORT cellpackTargets)
# The reader header twice: in a folder of its own that cellpack.pc and
# cellpack::cellfile name (CMakeLists.txt says why), and in include/cellpack/
# for a host program that includes <cellpack/cellfile.h> with no flags.
install(FILES include/cellpack/cellfile.h DESTINATION ${CELLPACK_INSTALL_INCLUDE_DIR}/cellpack)
install(FILES include/cellpack/cellfile.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cellpack)

# The manual pages, as the build writes them (CMakeLists.txt). Windows has
# no man.
if(CELLPACK_MANUAL_PAGES AND NOT WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/docs/cellpack.1 ${PROJECT_BINARY_DIR}/docs/cellunpack.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The documents, in share/doc/cellpack/, with docs/*.md in docs/ beside
# README.md as in the source tree, so its links hold there too.
set(CELLPACK_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/cellpack)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CELLPACK_DOC_DIR})
file(GLOB CELLPACK_DOCUMENTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
if(CELLPACK_DOCUMENTS)
  install(FILES ${CELLPACK_DOCUMENTS} DESTINATION ${CELLPACK_DOC_DIR}/docs)
endif()
# A Windows build links FreeType into its .exe files, and FreeType's licence
# (the FTL) asks a binary that carries it to carry its notice too: FTL.TXT,
# as .ci/windows-freetype installs it beside the library, or the file given
# as CELLPACK_FREETYPE_LICENSE.
if(WIN32 AND CELLPACK_FONTS)
  set(freetype_license_hints)
  foreach(prefix ${CMAKE_PREFIX_PATH})
    list(APPEND freetype_license_hints ${prefix}/share/doc/freetype)
  endforeach()
  if(FREETYPE_INCLUDE_DIR_ft2build)
    list(APPEND freetype_license_hints ${FREETYPE_INCLUDE_DIR_ft2build}/../../share/doc/freetype)
  endif()
  find_file(CELLPACK_FREETYPE_LICENSE FTL.TXT HINTS ${freetype_license_hints}
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH DOC "FreeType's licence, shipped with the .exe files")
  if(CELLPACK_FREETYPE_LICENSE)
    install(FILES ${CELLPACK_FREETYPE_LICENSE} DESTINATION ${CELLPACK_DOC_DIR}
      RENAME FreeType-FTL.txt)
  else()
    message(WARNING "FreeType's licence (FTL.TXT, in FreeType's docs/) was not found beside "
      "the FreeType that the .exe files carry, so the packages lack it: give its path as "
      "-DCELLPACK_FREETYPE_LICENSE.")
  endif()
endif()
# The pictures the documents show.
file(GLOB CELLPACK_DOCUMENT_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/images/*.png)
if(CELLPACK_DOCUMENT_IMAGES)
  install(FILES ${CELLPACK_DOCUMENT_IMAGES} DESTINATION ${CELLPACK_DOC_DIR}/docs/images)
endif()

install(EXPORT cellpackTargets NAMESPACE cellpack:: DESTINATION ${CELLPACK_PACKAGE_DIR})
# The package's tools run on the build machine and its header is plain C,
# so a cross build may use a package installed for another architecture.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cellpackConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
    cmake/cellpackConfig.cmake
    cmake/CellpackAddSheet.cmake
    cmake/CellpackRunSheet.cmake
    ${PROJECT_BINARY_DIR}/cellpackConfigVersion.cmake
  DESTINATION ${CELLPACK_PACKAGE_DIR})

# pkg-config finds the prefix from the .pc file's own place, so the
# package still works when installed with `cmake --install --prefix`.
set(CELLPACK_PC_DIR ${CMAKE_INSTALL_DATADIR}/pkgconfig)
file(RELATIVE_PATH CELLPACK_PC_TO_PREFIX /prefix/${CELLPACK_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" CELLPACK_PC_TO_PREFIX "${CELLPACK_PC_TO_PREFIX}")
configure_file(cmake/cellpack.pc.in ${PROJECT_BINARY_DIR}/cellpack.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cellpack.pc DESTINATION ${CELLPACK_PC_DIR})
