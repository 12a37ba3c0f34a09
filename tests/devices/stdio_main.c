/* SPDX-License-Identifier: MIT */
/* draw_cells where the C library has a standard output: the build
 * machine, and the 6502 under sim65. */
#include <stdio.h>

int draw_cells(void);

void device_put(char c) {
    putchar(c);
}

int main(void) {
    return draw_cells();
}
