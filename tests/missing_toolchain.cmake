# SPDX-License-Identifier: MIT
# missing_toolchain(WHY SKIPPED): what a test does when a compiler, an
# emulator or a library it needs is not on the machine. With
# CELLPACK_REQUIRE_TOOLCHAINS set in the environment (as CI sets it) the
# test fails with WHY; otherwise it prints SKIPPED and returns from the
# calling script, so that the test passes as skipped.
macro(missing_toolchain why skipped)
  if(DEFINED ENV{CELLPACK_REQUIRE_TOOLCHAINS})
    message(FATAL_ERROR "${why}")
  endif()
  message(STATUS "${skipped}")
  return()
endmacro()
