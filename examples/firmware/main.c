/* SPDX-License-Identifier: MIT */
/* Firmware's side of the embedded icons, with nothing of the C library
 * but <stddef.h> and <stdint.h>: opens the packed file in place once and
 * draws the last cell into a frame buffer the size of the largest cell,
 * as a display driver would before sending the frame out. Built for any
 * target: examples/firmware/CMakeLists.txt cross-compiles it for a
 * Cortex-M, and the same file builds with the Makefile of
 * docs/firmware.md. */
#include "cellpack/cellfile.h"
#include "icons.h"

/* One pixel code a byte; volatile, as the display would read it. */
static volatile uint8_t frame[ICONS_MAX_HEIGHT][ICONS_MAX_WIDTH];

int main(void) {
    CellFile file;
    CellRecord cell;
    int32_t x, y;

    if (cellFileOpen(&file, icons, ICONS_SIZE) != CELLFILE_OK) return 1;
    if (!cellFileRecordAt(&file, ICONS_CELL_COUNT - 1, &cell)) return 2;
    for (y = 0; y < cell.height; ++y)
        for (x = 0; x < cell.width; ++x)
            frame[cell.miny + y][cell.minx + x] = (uint8_t)cellRecordPixel(&cell, x, y);
    return 0;
}
