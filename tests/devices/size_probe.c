/* SPDX-License-Identifier: MIT */
/* What the reader costs on a device: a program that opens a file, walks
 * its records and reads a pixel of each. With PROBE_TEXTS it also writes
 * the reason of a refusal (cellFileDescribeError) and reads a short text
 * (cellFileErrorText); built with CELLFILE_NO_TEXT, those calls remain
 * and the texts are left out. Settings as in draw_cells.c: on AVR the file
 * and the texts are in flash, unless PROBE_TEXTS_IN_RAM. PROBE_BASELINE
 * gives the program without the reader, for what the C start-up takes. */
#ifdef PROBE_BASELINE
int main(void) {
    return 0;
}
#else
#if defined(__AVR__)
#include <avr/pgmspace.h>
#define CELLFILE_READ_BYTE(p) pgm_read_byte(p)
#ifndef PROBE_TEXTS_IN_RAM
#define CELLFILE_TEXT_ATTRIBUTES PROGMEM
#define CELLFILE_READ_TEXT(p) pgm_read_byte(p)
#endif
#define DEVICE_DATA PROGMEM
#else
#define DEVICE_DATA
#endif

#include "cellpack/cellfile.h"

/* Two cells: an empty one and a 2 x 1 box. */
static const uint8_t probe[13] DEVICE_DATA = {2, 2, 8, 3, 0, 0, 0, 0, 1, 1, 2, 1, 0x60};

/* Where the results go, so that the compiler keeps every call. */
volatile int probe_sink;
volatile size_t probe_size = sizeof probe;

int main(void) {
    CellFile file;
    CellRecord record;
    int more;
    if (cellFileOpen(&file, probe, probe_size) != CELLFILE_OK) {
#ifdef PROBE_TEXTS
        char reason[100];
        probe_sink = (int)cellFileDescribeError(&file, reason, sizeof reason) + reason[0];
        probe_sink = CELLFILE_READ_TEXT(cellFileErrorText(file.error));
#endif
        return 1;
    }
    for (more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record))
        probe_sink = cellRecordPixel(&record, 0, 0);
    return 0;
}
#endif
