# What `cmake --install` puts in place: the tools, their manual pages, the
# reader header, and the package that find_package(cellpack) and
# pkg-config read. Every version in it comes from project(VERSION).
include(CMakePackageConfigHelpers)

set(CELLPACK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cellpack)

install(TARGETS cellpack cellunpack EXPORT cellpackTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS cellpack_cellfile EXPORT cellpackTargets)
install(FILES include/cellpack/cellfile.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cellpack)

# A manual page names the version on its title line; the installed copy
# takes it from the project's version.
function(cellpack_install_man_page page)
  set(source ${PROJECT_SOURCE_DIR}/docs/${page})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REGEX REPLACE "\"cellpack [0-9][0-9.]*\"" "\"cellpack ${PROJECT_VERSION}\"" text "${text}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/docs/${page} CONTENT "${text}")
  install(FILES ${PROJECT_BINARY_DIR}/docs/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
cellpack_install_man_page(cellpack.1)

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
