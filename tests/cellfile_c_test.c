/* SPDX-License-Identifier: MIT */
/* The packed cell file reader compiled as C99: walks the worked example,
 * reads its pixel codes through an offset table, and refuses a cut file.
 * Exits 0 when every check holds, else prints the failed checks. */
#include <stdio.h>
#include <string.h>

#include "cellpack/cellfile.h"

/* Counts failed checks while the tests keep running, and main() turns the count into the exit
   status. The tests share one packed example: one walks its records in order, one jumps to records
   by offset and draws them into a small text screen, and one opens a shortened copy that must be
   refused. A file has to be opened before its records are read. */
static int failures = 0;

/* The do-while makes the macro a single statement, so it can be the body of a for loop without
   braces. The condition is evaluated once; #condition only turns it into text. */
#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) {                                                      \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                          \
        }                                                                        \
    } while (0)

static const uint8_t workedExample[39] = {
    0x02, 0x04, 0x06, 0x05, 0x01, 0x01, 0x05, 0x03, 0xE4, 0xC0, 0x81, 0x80, 0x40,
    0x40, 0x03, 0x00, 0x01, 0x02, 0xC0, 0xC0, 0x02, 0x02, 0x04, 0x01, 0x1B, 0x00,
    0x00, 0x06, 0x05, 0xFF, 0xF0, 0xC0, 0x30, 0xC0, 0x30, 0xC0, 0x30, 0xFF, 0xF0};

/* Draws a record into a text grid the way a device draws into its screen. */
static char screen[5][7];

/* Has no bounds check: x must be below 7 and y below 5. Codes 0 to 9 become the matching digit. */
static void set_pixel(int32_t x, int32_t y, int code) {
    screen[y][x] = (char)('0' + code);
}

/* Clears the screen first, so nothing of the previous cell remains. Pixel positions count from the
   record's own corner, and minx and miny move them to their place in the cell. */
static void draw_cell(const CellRecord* record) {
    int32_t x, y;
    memset(screen, '.', sizeof screen);
    for (y = 0; y < record->height; ++y)
        for (x = 0; x < record->width; ++x)
            set_pixel(record->minx + x, record->miny + y, cellRecordPixel(record, x, y));
}

static void testWalk(void) {
    CellFile file;
    CellRecord record;
    int32_t count = 0;
    int more;
    CHECK(cellFileOpen(&file, workedExample, sizeof workedExample) == CELLFILE_OK);
    /* The count++ inside CHECK is safe because the macro evaluates it once, so each record must
       carry the next index from 0. */
    for (more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record))
        CHECK(record.index == count++);
    CHECK(count == 4);
}

static void testDrawThroughOffsetTable(void) {
    CellFile file;
    CellRecord record;
    uint32_t offsets[4];
    CHECK(cellFileOpen(&file, workedExample, sizeof workedExample) == CELLFILE_OK);
    /* The table has room for exactly the 4 records, and the return value confirms that all were
       entered. */
    CHECK(cellFileRecordOffsets(&file, offsets, 4) == 4);
    /* Record 3 is read before record 1, which shows that a jump needs no walk through the records
       before it. */
    CHECK(cellFileRecordAtOffset(&file, 3, offsets[3], &record));
    draw_cell(&record);
    /* Rows have no terminating zero, so memcmp compares the 6 columns and leaves out the seventh. */
    CHECK(memcmp(screen[0], "333333", 6) == 0);
    CHECK(memcmp(screen[2], "300003", 6) == 0);
    CHECK(cellFileRecordAtOffset(&file, 1, offsets[1], &record));
    draw_cell(&record);
    CHECK(memcmp(screen[0], "...3..", 6) == 0);
    CHECK(memcmp(screen[1], "...3..", 6) == 0);
    CHECK(memcmp(screen[2], "......", 6) == 0);
}

static void testRefusal(void) {
    CellFile file;
    CellRecord record;
    char reason[100];
    /* Passing 30 of the 39 bytes ends the data inside the rows of record 3. */
    CHECK(cellFileOpen(&file, workedExample, 30) == CELLFILE_CUT_ROWS);
    CHECK(file.errorRecord == 3);
    /* A refused file gives no records at all, not even those that lie before the cut. */
    CHECK(!cellFileFirstRecord(&file, &record));
    cellFileDescribeError(&file, reason, sizeof reason);
    /* Compares the 38 characters of this opening, leaving any detail after it unchecked. */
    CHECK(strncmp(reason, "record 3 runs past the end of the file", 38) == 0);
}

int main(void) {
    testWalk();
    testDrawThroughOffsetTable();
    testRefusal();
    if (failures == 0) printf("cellfile C99 checks passed\n");
    return failures == 0 ? 0 : 1;
}
