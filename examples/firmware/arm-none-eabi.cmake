# SPDX-License-Identifier: MIT
# A toolchain file for firmware on a Cortex-M3 with Debian's
# gcc-arm-none-eabi and libnewlib-arm-none-eabi: newlib nano as the C
# library and nosys's stubs for its system calls, so a program links
# without a board support package.
#   cmake -S examples/firmware -B build-firmware --toolchain examples/firmware/arm-none-eabi.cmake
# Change -mcpu (cortex-m0, cortex-m4 with -mfloat-abi and -mfpu, ...) for
# another core, and add your board's linker script to the linker flags.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_C_FLAGS_INIT "-mcpu=cortex-m3 -mthumb")
set(CMAKE_CXX_FLAGS_INIT "-mcpu=cortex-m3 -mthumb")
set(CMAKE_ASM_FLAGS_INIT "-mcpu=cortex-m3 -mthumb")
set(CMAKE_EXE_LINKER_FLAGS_INIT "--specs=nano.specs --specs=nosys.specs")
# The compiler checks build a library, as a program needs the board's
# start-up code and linker script.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The target's headers and libraries come from the toolchain's own tree;
# programs, and packages such as cellpack's (a tool that runs on the build
# machine and a header of plain C), come from the build machine too.
set(CMAKE_FIND_ROOT_PATH /usr/lib/arm-none-eabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
