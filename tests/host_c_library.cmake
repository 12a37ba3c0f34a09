# SPDX-License-Identifier: MIT
# install_with_host_c_library(<build dir> <prefix>)
#
# cmake --install of the build into <prefix>, then <prefix>/include given
# the C library headers the reader includes, each one an #error: the
# installed package stands in for one installed in /usr, whose include/
# holds the build machine's C library. A compiler that finds them was
# handed <prefix>/include by cellpack.pc or cellpack::cellfile, as a cross
# compiler would be handed /usr/include, which shadows its own C library.
function(install_with_host_c_library build_dir prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${build_dir} --prefix ${prefix}
    RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${build_dir} --prefix ${prefix} failed")
  endif()
  foreach(header stddef.h stdint.h stdio.h stdlib.h)
    file(WRITE ${prefix}/include/${header}
      "#error \"${prefix}/include is on the include path: there a cross compiler would take the "
      "build machine's C library for its own\"\n")
  endforeach()
endfunction()
