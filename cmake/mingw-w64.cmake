# SPDX-License-Identifier: MIT
# Cross-compiling cellpack for 64-bit Windows with MinGW-w64 (Debian's
# mingw-w64 packages):
#   cmake -B build-windows --toolchain cmake/mingw-w64.cmake -DCMAKE_PREFIX_PATH=/path/to/libpng
# The -posix compilers use the POSIX thread model: the win32 model lacks
# std::thread and std::mutex, which the tests use. Executables are linked
# statically, so each .exe stands alone without the compiler's runtime DLLs.
# When wine is installed, ctest runs the Windows tests under it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CELLPACK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CELLPACK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CELLPACK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CELLPACK_MINGW_PREFIX}-windres)

# Libraries for the target come from the MinGW-w64 tree and from every
# folder of CMAKE_PREFIX_PATH (a libpng built for Windows, say): with the
# find root set, a prefix outside the roots would never be searched.
set(CMAKE_FIND_ROOT_PATH /usr/${CELLPACK_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the executables' headers, so two builds of one commit
# give the same .exe files.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
# FindZLIB would take the import library libz.dll.a, and the .exe would
# then need zlib1.dll, which Windows does not have: link zlib statically
# too (Debian's libz-mingw-w64-dev ships both).
set(CELLPACK_MINGW_ZLIB /usr/${CELLPACK_MINGW_PREFIX}/lib/libz.a)
if(EXISTS ${CELLPACK_MINGW_ZLIB})
  set(ZLIB_LIBRARY ${CELLPACK_MINGW_ZLIB} CACHE FILEPATH "zlib for Windows, linked statically")
endif()

find_program(CELLPACK_WINE NAMES wine wine64)
if(CELLPACK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CELLPACK_WINE})
endif()
