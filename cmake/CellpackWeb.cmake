# SPDX-License-Identifier: MIT
# The web build: the same libraries and tools compiled to WebAssembly by
# emscripten (emcmake cmake), with zlib, libpng and FreeType built for it
# from Debian's source packages (.ci/web-libraries), never an emscripten
# port. docs/development.md, "The web build", has the command.

# The prefix that holds the libraries built for WebAssembly. Left empty, the
# configure step builds them into this build folder, and every configure
# step asks the script again, which answers at once when they are made.
set(CELLPACK_WEB_LIBRARIES "" CACHE PATH
  "Prefix of zlib, libpng and FreeType built for WebAssembly (.ci/web-libraries prints it)")
if(NOT CELLPACK_WEB_LIBRARIES OR CELLPACK_WEB_LIBRARIES STREQUAL
    "${PROJECT_BINARY_DIR}/web-libraries/prefix")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/.ci/web-libraries ${PROJECT_BINARY_DIR}
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building zlib, libpng and FreeType for WebAssembly failed "
      "(.ci/web-libraries ${PROJECT_BINARY_DIR}, whose log says why); give a prefix that "
      "holds them as -DCELLPACK_WEB_LIBRARIES, or configure with -DCELLPACK_PNG=OFF")
  endif()
  set(CELLPACK_WEB_LIBRARIES ${prefix} CACHE PATH
    "Prefix of zlib, libpng and FreeType built for WebAssembly (.ci/web-libraries prints it)" FORCE)
endif()
# emscripten's toolchain looks for libraries under its own root only; the
# prefix is one more root (find_package(PNG), find_package(Freetype)).
list(APPEND CMAKE_FIND_ROOT_PATH ${CELLPACK_WEB_LIBRARIES})
# The static FreeType needs zlib, which the target of CMake's FindFreetype
# does not name: found here first, the target is given it, and a later
# find_package(Freetype) keeps the target it finds made.
find_package(ZLIB QUIET)
find_package(Freetype QUIET)
if(TARGET Freetype::Freetype AND TARGET ZLIB::ZLIB)
  set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
endif()

# The x86 fast paths compile to WebAssembly SIMD through emscripten's SSE
# headers; the SSSE3 ones are chosen at compile time (src/decode/*), since
# a WebAssembly machine has them all or cannot load the module.
add_compile_options(-msimd128 -msse2 -mssse3)

# C++ exceptions caught, as in the native build: emscripten leaves them
# uncaught by default, so memory that runs out (a browser that grants the
# module less than a large sheet needs) stopped the module instead of
# giving the tools' "out of memory" line with the outputs left alone. It
# costs about 13% more WebAssembly and no time measurable on the benchmark
# sheet (docs/performance.md).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions>)
add_link_options(-fexceptions)

# Debian's emscripten runs its JavaScript optimiser under node, which finds
# acorn only in Debian's node module folder: every link is given it.
set(node_modules /usr/share/nodejs)
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  string(APPEND node_modules ":$ENV{NODE_PATH}")
endif()
foreach(language C CXX)
  set(CMAKE_${language}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_modules})
endforeach()

# The tools for node (cellpack.js and cellunpack.js beside their .wasm):
# the real file system through node (NODERAWFS), the exit status given
# back, memory that grows up to WebAssembly's 4 GiB, and the module
# compiled before main runs, so that no fetch() is tried for it (node 20's
# fetch refuses a file path, and would need --no-experimental-fetch).
# node_streams.js makes the standard streams what they are (a terminal, a
# file, a pipe), which emscripten's raw file system does not tell.
set(CELLPACK_WEB_TOOL_START ${PROJECT_SOURCE_DIR}/src/platform/posix/node_streams.js)
set(CELLPACK_WEB_TOOL_LINK_OPTIONS -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sWASM_ASYNC_COMPILATION=0
  "SHELL:--pre-js ${CELLPACK_WEB_TOOL_START}")

# No manual pages, tests, benchmarks, install rules or packages: the native
# build makes those, and the web build's tools are tested from it
# (tests/CMakeLists.txt, CELLPACK_WEB_TOOLS). Set before the options are
# declared, these are their defaults here.
set(CELLPACK_BUILD_TESTS OFF CACHE STRING "Build the GoogleTest suite: ON, OFF or AUTO")
set(CELLPACK_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks")
set(CELLPACK_INSTALL OFF CACHE BOOL "Install the tools, the reader header and the package files")
