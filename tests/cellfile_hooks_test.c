/* SPDX-License-Identifier: MIT */
/* The reader's settings, compiled in every C and C++ standard of the
 * compiler table (tests/devices):
 *   - CELLFILE_READ_BYTE: the file is kept scrambled and the hook
 *     unscrambles each byte, so any read that bypasses the hook sees wrong
 *     bytes and draws, walks or describes wrongly;
 *   - CELLFILE_NO_TEXT (when defined by the build): no texts, the error
 *     codes as before, "" and the code's number in their place.
 * Exits 0 when every check holds, else prints the failed checks. */
#include <stdio.h>
#include <string.h>

#define SCRAMBLE 0xA5
#define CELLFILE_READ_BYTE(p) ((uint8_t)(*(p) ^ SCRAMBLE))
#include "cellpack/cellfile.h"

static int failures = 0;

#define CHECK(condition)                                                         \
    do {                                                                         \
        if (!(condition)) {                                                      \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                          \
        }                                                                        \
    } while (0)

/* The worked example, scrambled. */
static uint8_t workedExample[39] = {0x02, 0x04, 0x06, 0x05, 0x01, 0x01, 0x05, 0x03, 0xE4, 0xC0,
                                    0x81, 0x80, 0x40, 0x40, 0x03, 0x00, 0x01, 0x02, 0xC0, 0xC0,
                                    0x02, 0x02, 0x04, 0x01, 0x1B, 0x00, 0x00, 0x06, 0x05, 0xFF,
                                    0xF0, 0xC0, 0x30, 0xC0, 0x30, 0xC0, 0x30, 0xFF, 0xF0};

/* Record 0 is 4 wide at minx 3 in cells 6 wide; scrambled too. */
static uint8_t tooWide[8] = {2, 1, 6, 5, 3, 0, 4, 1};

/* Every cell of the worked example drawn into its 6 x 5 interior. */
static const char* const drawings[4][5] = {{"......", ".32103", ".20012", ".10001", "......"},
                                           {"...3..", "...3..", "......", "......", "......"},
                                           {"......", "......", "..0123", "......", "......"},
                                           {"333333", "300003", "300003", "300003", "333333"}};

static void scramble(uint8_t* bytes, size_t size) {
    size_t i;
    for (i = 0; i < size; ++i) bytes[i] = (uint8_t)(bytes[i] ^ SCRAMBLE);
}

static int drawsAs(const CellRecord* record, const char* const rows[5]) {
    int32_t x, y;
    for (y = 0; y < 5; ++y)
        for (x = 0; x < 6; ++x) {
            int code = cellRecordPixel(record, x - record->minx, y - record->miny);
            if (rows[y][x] != (code < 0 ? '.' : (char)('0' + code))) return 0;
        }
    return 1;
}

static void testEveryReadThroughTheHook(void) {
    CellFile file;
    CellRecord record;
    uint32_t offsets[4];
    int32_t count = 0;
    int more;
    CHECK(cellFileOpen(&file, workedExample, sizeof workedExample) == CELLFILE_OK);
    CHECK(file.cellCount == 4 && file.maxWidth == 6 && file.maxHeight == 5);
    for (more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record)) {
        CHECK(drawsAs(&record, drawings[count]));
        ++count;
    }
    CHECK(count == 4);
    CHECK(cellFileRecordOffsets(&file, offsets, 4) == 4);
    CHECK(cellFileRecordAtOffset(&file, 2, (size_t)offsets[2], &record) &&
          drawsAs(&record, drawings[2]));
    CHECK(cellFileRecordAt(&file, 1, &record) && drawsAs(&record, drawings[1]));
    CHECK(cellFileRecordAt(&file, 3, &record) && !cellRecordIsEmpty(&record));
}

static void testRefusal(void) {
    CellFile file;
    char reason[100];
    CHECK(cellFileOpen(&file, tooWide, sizeof tooWide) == CELLFILE_TOO_WIDE);
    CHECK(file.errorRecord == 0 && file.errorOffset == 4);
#ifdef CELLFILE_NO_TEXT
    CHECK(cellFileDescribeError(&file, reason, sizeof reason) == 1);
    CHECK(strcmp(reason, "8") == 0);
    CHECK(strcmp(cellFileErrorText(CELLFILE_TOO_WIDE), "") == 0);
    CHECK(strcmp(cellFileErrorText(CELLFILE_OK), "") == 0);
    CHECK(cellFileDescribeError(&file, reason, 1) == 1 && reason[0] == '\0');
#else
    {
        const char* expected =
            "record 0 is wider than the cells: minx 3 + width 4 is more than maxWidth 6";
        CHECK(cellFileDescribeError(&file, reason, sizeof reason) == strlen(expected));
        CHECK(strcmp(reason, expected) == 0);
        CHECK(strcmp(cellFileErrorText(CELLFILE_TOO_WIDE),
                     "record's minx + width is more than maxWidth") == 0);
    }
#endif
}

int main(void) {
    scramble(workedExample, sizeof workedExample);
    scramble(tooWide, sizeof tooWide);
    testEveryReadThroughTheHook();
    testRefusal();
    if (failures != 0) printf("%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
