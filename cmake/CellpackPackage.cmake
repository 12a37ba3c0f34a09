# SPDX-License-Identifier: MIT
# Packages made from the install rules by `cpack` in the build folder, into
# its packages/ folder: a .deb and a .tar.gz on Linux, a .zip in a Windows
# build. Each holds both tools, the reader header, the CMake package, the
# pkg-config file and the documents (and on Linux the manual pages). A
# build with emscripten makes the web .zip: the page and the licence.
#
# Two builds of one commit give byte-identical packages, wherever they were
# built: cpack gives every entry of every archive SOURCE_DATE_EPOCH as its
# time (and leaves the time out of the gzip headers), which is the last
# commit's time when it is not set; nothing built holds the build's folders
# (see CMakeLists.txt). The .deb's entries are always root's; those of the
# .tar.gz and the .zip name the user who ran cpack, so a user other than
# root runs `fakeroot cpack` (.ci/packages does, and cpack warns otherwise).
set(CPACK_PACKAGE_NAME cellpack)
set(CPACK_PACKAGE_VENDOR "The cellpack developers")
set(CPACK_PACKAGE_CONTACT "The cellpack developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Packs the cells of a BMP or PNG cell sheet into a packed cell file for small devices")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 1)
if(EMSCRIPTEN)
  # The page (web/): cellpack-VERSION-web.zip.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME web)
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "cellpack trims the small images drawn on a cell sheet (glyphs, icons,
sprites) to their drawn pixels, codes them as 2-bit pixel codes and writes
one packed cell file, or C source, for firmware and retro games to read in
place. cellunpack shows a packed file and rebuilds a sheet from it. The
package also holds the C reader header, a CMake package and a pkg-config
file.")

# Read by cpack itself: the packages' time.
find_package(Git QUIET)
configure_file(${PROJECT_SOURCE_DIR}/cmake/CellpackCPackOptions.cmake.in
  ${PROJECT_BINARY_DIR}/CellpackCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CellpackCPackOptions.cmake)

include(CPack)
