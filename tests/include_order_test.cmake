# SPDX-License-Identifier: MIT
# Builds one probe, a source of one #include compiled with the include
# roots of the library it links, and checks that the build takes it
# (EXPECT=builds) or refuses it because the header is not found there
# (EXPECT=refused): a library sees the headers of its own folders and of
# the libraries it links, and no others.
#   cmake -DBUILD_DIR=... -DTARGET=... -DCONFIG=... -DHEADER=... -DEXPECT=builds|refused
#         -P include_order_test.cmake
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} --config ${CONFIG}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

# The words of GCC, Clang and MSVC for a header that no include folder holds.
string(REGEX REPLACE "([.+])" "\\\\\\1" header "${HEADER}")
set(not_found "${header}: No such file|'${header}' file not found|include file: '${header}'")

if(EXPECT STREQUAL "builds")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "#include \"${HEADER}\" did not build in ${TARGET}:\n${output}")
  endif()
elseif(EXPECT STREQUAL "refused")
  if(status EQUAL 0)
    message(FATAL_ERROR "#include \"${HEADER}\" built in ${TARGET}, which does not link the "
      "library that holds it:\n${output}")
  endif()
  if(NOT output MATCHES "${not_found}")
    message(FATAL_ERROR "${TARGET} failed to build, but not for want of ${HEADER}:\n${output}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is builds or refused, not '${EXPECT}'")
endif()
message(STATUS "#include \"${HEADER}\" against the roots of ${TARGET}: ${EXPECT}")
