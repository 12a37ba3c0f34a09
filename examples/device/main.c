/* SPDX-License-Identifier: MIT */
/* Draws one cell of the embedded icons as text, the way a device draws it
 * into a screen buffer: a frame the size of the largest cell interior, the
 * cell's box placed at its offset, one character per pixel code ('0' to
 * '3') and '.' where the cell has no drawn pixel.
 *
 *   device [CELL]     CELL defaults to 0 */
#include <stdio.h>
#include <stdlib.h>

#include "cellpack/cellfile.h"
#include "icons.h"

/* Sized at compile time from the header that cellpack wrote. */
static char screen[ICONS_MAX_HEIGHT][ICONS_MAX_WIDTH + 1];

static void set_pixel(int32_t x, int32_t y, int code) {
    screen[y][x] = (char)('0' + code);
}

static void clear_screen(void) {
    int32_t x, y;
    for (y = 0; y < ICONS_MAX_HEIGHT; ++y) {
        for (x = 0; x < ICONS_MAX_WIDTH; ++x) screen[y][x] = '.';
        screen[y][ICONS_MAX_WIDTH] = '\0';
    }
}

static void draw_cell(const CellRecord* cell) {
    int32_t x, y;
    for (y = 0; y < cell->height; ++y)
        for (x = 0; x < cell->width; ++x)
            set_pixel(cell->minx + x, cell->miny + y, cellRecordPixel(cell, x, y));
}

int main(int argc, char** argv) {
    CellFile file;
    CellRecord cell;
    long number = argc > 1 ? strtol(argv[1], NULL, 10) : 0;
    int32_t y;

    if (cellFileOpen(&file, icons, icons_size) != CELLFILE_OK) {
        char reason[160];
        cellFileDescribeError(&file, reason, sizeof reason);
        fprintf(stderr, "device: the embedded icons are not a packed cell file: %s\n", reason);
        return 1;
    }
    if (number < 0 || number >= file.cellCount ||
        !cellFileRecordAt(&file, (int32_t)number, &cell)) {
        fprintf(stderr, "device: no cell %ld; the icons hold %d\n", number, (int)file.cellCount);
        return 1;
    }
    clear_screen();
    draw_cell(&cell);
    for (y = 0; y < ICONS_MAX_HEIGHT; ++y) puts(screen[y]);
    return 0;
}
