/* SPDX-License-Identifier: MIT */
/* draw_cells on a Cortex-M3 (QEMU's lm3s6965evb): its own start-up code,
 * and the text and the exit status through semihosting, which QEMU serves
 * on the build machine's standard output. */
#include <stdint.h>
#include <string.h>

int draw_cells(void);

/* Semihosting: the operation in r0, its argument in r1, then BKPT 0xAB. */
static void semihost(uint32_t operation, const void* argument) {
    register uint32_t r0 __asm__("r0") = operation;
    register const void* r1 __asm__("r1") = argument;
    __asm__ volatile("bkpt 0xAB" : "+r"(r0) : "r"(r1) : "memory");
}

void device_put(char c) {
    semihost(0x03, &c); /* SYS_WRITEC */
}

static void stop(int status) {
    /* SYS_EXIT_EXTENDED: ADP_Stopped_ApplicationExit and the status. */
    uint32_t block[2];
    block[0] = 0x20026;
    block[1] = (uint32_t)status;
    semihost(0x20, block);
    for (;;) {
    }
}

extern uint32_t _sidata[], _sdata[], _edata[], _sbss[], _ebss[];
/* The top of the stack, from the linker script; declared as a function
 * only so that it fits in the table of handlers below. */
extern void _estack(void);

void reset(void) {
    memcpy(_sdata, _sidata, (size_t)((char*)_edata - (char*)_sdata));
    memset(_sbss, 0, (size_t)((char*)_ebss - (char*)_sbss));
    stop(draw_cells());
}

/* The vector table: the initial stack and the reset handler suffice. */
__attribute__((section(".vectors"), used)) static void (*const vectors[2])(void) = {_estack, reset};
