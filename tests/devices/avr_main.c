/* SPDX-License-Identifier: MIT */
/* draw_cells on an ATmega328P: the text goes out on UART0, which simavr
 * prints, and the program ends by sleeping with interrupts off, which ends
 * simavr's run. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

int draw_cells(void);

void device_put(char c) {
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (uint8_t)c;
}

int main(void) {
    UCSR0A = 1 << U2X0;
    UBRR0 = 0;
    UCSR0B = 1 << TXEN0;
    draw_cells();
    cli();
    sleep_mode();
    return 0;
}
