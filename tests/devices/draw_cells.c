/* SPDX-License-Identifier: MIT */
/* Draws every cell of the embedded sheet as text, the way a device draws
 * into its screen, and writes it out through the target's own character
 * output (device_put, one per target in this folder):
 *
 *   begin
 *   Cell #n:
 *   one line per row of the cell interior, a character per pixel: '0' to
 *   '3' for a pixel code and '.' where the cell has no drawn pixel
 *   ...
 *   refused: <cellFileDescribeError of a cut file>
 *   short: <cellFileErrorText of its error>
 *   end
 *
 * The tests compare the drawings with cellpack's preview of the same
 * sheet and the two texts with the reader's texts on the build machine.
 * Only C89, no C library: it builds with every compiler the reader
 * supports. The sheet is `sheet` from cellpack --format=c --name=sheet.
 * The reader's records and the text buffer are static, as docs/firmware.md
 * tells for the 8051, whose stack (in at most 256 bytes of internal RAM
 * under SDCC's --stack-auto) does not hold them besides the reader's own
 * use. */
#if defined(__AVR__)
/* The file and the texts stay in flash; the reader reads both through
 * pgm_read_byte. */
#include <avr/pgmspace.h>
#define CELLFILE_READ_BYTE(p) pgm_read_byte(p)
#define CELLFILE_TEXT_ATTRIBUTES PROGMEM
#define CELLFILE_READ_TEXT(p) pgm_read_byte(p)
#define DEVICE_DATA PROGMEM
#else
#define DEVICE_DATA
#endif

#include "cellpack/cellfile.h"
#include "sheet.h"

void device_put(char c);

/* A file whose record 0, a 2 x 2 box, needs two packed rows and has one. */
static const uint8_t cut[9] DEVICE_DATA = {2, 1, 4, 4, 0, 0, 2, 2, 0x50};

static void put_text(const char* text) {
    for (; *text != '\0'; ++text) device_put(*text);
}

/* A text of the reader's, which lies where CELLFILE_TEXT_ATTRIBUTES put it. */
static void put_reader_text(const char* text) {
    char c;
    while ((c = (char)CELLFILE_READ_TEXT(text++)) != '\0') device_put(c);
}

static void put_number(int32_t value) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = (char)('0' + (int)(value % 10));
        value /= 10;
    } while (value != 0);
    while (count > 0) device_put(digits[--count]);
}

static void draw_cell(const CellFile* file, const CellRecord* cell) {
    int32_t x, y;
    put_text("Cell #");
    put_number(cell->index);
    put_text(":\n");
    for (y = 0; y < file->maxHeight; ++y) {
        for (x = 0; x < file->maxWidth; ++x) {
            int code = cellRecordPixel(cell, x - cell->minx, y - cell->miny);
            device_put(code < 0 ? '.' : (char)('0' + code));
        }
        device_put('\n');
    }
}

static void describe_cut_file(void) {
    static CellFile file;
    static char reason[120];
    cellFileOpen(&file, cut, sizeof cut);
    cellFileDescribeError(&file, reason, sizeof reason);
    put_text("refused: ");
    put_text(reason);
    put_text("\nshort: ");
    put_reader_text(cellFileErrorText(file.error));
    device_put('\n');
}

/* Returns 0 when the sheet opened and every cell was drawn. */
int draw_cells(void) {
    static CellFile file;
    static CellRecord cell;
    int more;
    int status = 0;
    put_text("begin\n");
    if (cellFileOpen(&file, sheet, SHEET_SIZE) != CELLFILE_OK) {
        put_text("the sheet was refused\n");
        status = 1;
    }
    for (more = cellFileFirstRecord(&file, &cell); more; more = cellFileNextRecord(&file, &cell))
        draw_cell(&file, &cell);
    describe_cut_file();
    put_text("end\n");
    return status;
}
