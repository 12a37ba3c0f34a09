/* SPDX-License-Identifier: MIT */
/* draw_cells over the draw_cell example of docs/firmware.md, which the
 * test copies out of the document as it stands into draw_cell_example.c:
 * each cell is drawn by draw_cell into a screen of characters, which then
 * goes out through device_put as draw_cells.c writes it ("begin", each
 * cell, "end"), so that the same comparison with cellpack's preview
 * checks the example. */
#include <stddef.h>
#include <stdint.h>

#include "sheet.h"

void device_put(char c);
void set_pixel(int32_t x, int32_t y, int code);

#include "draw_cell_example.c"

/* '.' where draw_cell set no pixel; `outside` when it set one outside the
 * cell or gave a code that is none. */
static char screen[SHEET_MAX_HEIGHT][SHEET_MAX_WIDTH];
static char outside;

void set_pixel(int32_t x, int32_t y, int code) {
    if (x < 0 || x >= SHEET_MAX_WIDTH || y < 0 || y >= SHEET_MAX_HEIGHT || code < 0 || code > 3)
        outside = 1;
    else
        screen[(int)y][(int)x] = (char)('0' + code);
}

static void put_text(const char* text) {
    for (; *text != '\0'; ++text) device_put(*text);
}

static void put_number(int value) {
    if (value >= 10) put_number(value / 10);
    device_put((char)('0' + value % 10));
}

int draw_cells(void) {
    int n, x, y;
    int status = 0;
    put_text("begin\n");
    for (n = 0; n < SHEET_CELL_COUNT; ++n) {
        for (y = 0; y < SHEET_MAX_HEIGHT; ++y)
            for (x = 0; x < SHEET_MAX_WIDTH; ++x) screen[y][x] = '.';
        outside = 0;
        put_text("Cell #");
        put_number(n);
        put_text(":\n");
        if (draw_cell(sheet, SHEET_SIZE, n, 0, 0) != 0) {
            put_text("draw_cell refused the cell\n");
            status = 1;
        }
        if (outside) put_text("draw_cell set a pixel outside the cell\n");
        for (y = 0; y < SHEET_MAX_HEIGHT; ++y) {
            for (x = 0; x < SHEET_MAX_WIDTH; ++x) device_put(screen[y][x]);
            device_put('\n');
        }
    }
    put_text("end\n");
    return status;
}
