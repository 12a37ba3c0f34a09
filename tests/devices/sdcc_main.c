/* SPDX-License-Identifier: MIT */
/* draw_cells for the SDCC targets, run under ucsim: each character goes to
 * ucsim's simulator interface, which the test turns on at the address of
 * device_port (read from the linker's map) and which writes the character
 * to a file; the command 's' at the end stops the simulation. */
int draw_cells(void);

volatile unsigned char device_port;

/* Through a pointer: SDCC 4.2 for Z80 drops the first of two stores in a
 * row to a volatile variable named directly. */
static void send(unsigned char byte) {
    *(volatile unsigned char*)&device_port = byte;
}

void device_put(char c) {
    send('w');
    send((unsigned char)c);
}

int main(void) {
    int status = draw_cells();
    send('s');
    return status;
}
