/* SPDX-License-Identifier: MIT */
/* Links the C source that cellpack --format=c writes and checks that the
 * program sees exactly the bytes of the packed cell file given as argv[1],
 * and the sizes the header promises. Valid as C99 and as C++, so each half
 * can be compiled in either language. */
#include <stdio.h>
#include <string.h>

#include "sheet_data.h"

static unsigned char expected[SHEET_DATA_SIZE + 1];

/* A buffer sized from the header at compile time, as a device would. */
static unsigned char rowBuffer[(SHEET_DATA_MAX_WIDTH + 3) / 4 * SHEET_DATA_MAX_HEIGHT + 1];

int main(int argc, char** argv) {
    FILE* file;
    size_t length;
    if (argc < 2 || (file = fopen(argv[1], "rb")) == NULL) return 2;
    length = fread(expected, 1, sizeof expected, file);
    fclose(file);
    if (length != sheet_data_size || length != SHEET_DATA_SIZE) {
        printf("size %lu in the file, %lu in the array\n", (unsigned long)length,
               (unsigned long)sheet_data_size);
        return 1;
    }
    if (memcmp(expected, sheet_data, length) != 0) {
        printf("the array differs from the packed cell file\n");
        return 1;
    }
    if (sheet_data[1] != SHEET_DATA_CELL_COUNT || sheet_data[2] != SHEET_DATA_MAX_WIDTH ||
        sheet_data[3] != SHEET_DATA_MAX_HEIGHT || sizeof rowBuffer < 2) {
        printf("the header's macros differ from the file's header\n");
        return 1;
    }
#ifdef EXPECT_ALIGNMENT
    if ((size_t)(const void*)sheet_data % EXPECT_ALIGNMENT != 0) {
        printf("the array is not aligned to %d bytes\n", EXPECT_ALIGNMENT);
        return 1;
    }
#endif
    return 0;
}
