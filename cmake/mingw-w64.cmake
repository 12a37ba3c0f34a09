# Cross-compiling cellpack for 64-bit Windows with MinGW-w64 (Debian's
# mingw-w64 packages):
#   cmake -B build-windows --toolchain cmake/mingw-w64.cmake -DCELLPACK_PNG=OFF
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

set(CMAKE_FIND_ROOT_PATH /usr/${CELLPACK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

find_program(CELLPACK_WINE NAMES wine wine64)
if(CELLPACK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CELLPACK_WINE})
endif()
