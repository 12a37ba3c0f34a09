/* SPDX-License-Identifier: MIT */
/* draw_cells for the SDCC targets, which the tests only compile and link:
 * the text goes to one byte the program writes, as to a port. */
int draw_cells(void);

volatile char device_port;

void device_put(char c) {
    device_port = c;
}

int main(void) {
    return draw_cells();
}
