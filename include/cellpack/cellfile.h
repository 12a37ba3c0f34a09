/* SPDX-License-Identifier: MIT-0 */
/* cellpack/cellfile.h: reading packed cell files, for firmware and tools.
 *
 * One header, C89 or later and C++, no allocation, no I/O and nothing from
 * the C library beyond <stddef.h> and <stdint.h>. The caller keeps the
 * file's bytes in memory; the reader validates them whole once, and
 * afterwards hands out each record's box and pixel codes straight from
 * that buffer.
 *
 * The file: a 4-byte header (format byte 2, cellCount, maxWidth, maxHeight)
 * and cellCount records, one after the other and nothing after the last.
 * A record is minx, miny, width, height (one byte each), then height packed
 * rows of rowBytes = (width + 3) / 4 bytes, four 2-bit pixel codes a byte,
 * the leftmost in the top two bits. An empty cell's record is 00 00 00 00.
 *
 *     CellFile file;
 *     CellRecord record;
 *     if (cellFileOpen(&file, bytes, size) != CELLFILE_OK) {
 *         char reason[160];
 *         cellFileDescribeError(&file, reason, sizeof reason);
 *         ...
 *     }
 *     for (int more = cellFileFirstRecord(&file, &record); more;
 *          more = cellFileNextRecord(&file, &record))
 *         ... cellRecordPixel(&record, x, y) ...
 *
 * Finding record n walks the records before it (cellFileRecordAt); a device
 * that needs records in any order fills a table of offsets once
 * (cellFileRecordOffsets) and then opens any record in constant time with
 * cellFileRecordAtOffset. The pixel code at (x, y) of a record's box is
 * always constant time.
 *
 * Every function is safe on any input: no read outside the buffer and no
 * undefined behaviour, whatever the bytes hold.
 *
 * Settings, each a macro the program may define before including this
 * header (all optional):
 *
 *   CELLFILE_READ_BYTE(p)     reads the byte of the caller's file at the
 *                             address p (a const uint8_t*). Every read of
 *                             those bytes goes through it, so the file may
 *                             stay in program memory: on AVR,
 *                             `#define CELLFILE_READ_BYTE(p) pgm_read_byte(p)`
 *                             with the array PROGMEM. Default: a plain read.
 *                             CellRecord's `rows` points into the file too:
 *                             read it the same way.
 *   CELLFILE_TEXT_ATTRIBUTES  placed after the error texts' array, e.g.
 *   CELLFILE_READ_TEXT(p)     PROGMEM, with CELLFILE_READ_TEXT(p) the read of
 *                             the char at p (pgm_read_byte(p) on AVR), so the
 *                             texts stay out of RAM. cellFileErrorText then
 *                             gives an address in that memory;
 *                             cellFileDescribeError always writes into the
 *                             caller's buffer. Default: plain data and reads.
 *   CELLFILE_NO_TEXT          leaves the texts out: the error codes stay,
 *                             cellFileErrorText gives "" and
 *                             cellFileDescribeError writes the code's number.
 *   CELLFILE_INLINE           how every function here is declared. Default:
 *                             `static inline` in C99 and C++, `static
 *                             __inline__` for GCC and clang in C89, `static`
 *                             for SDCC and elsewhere.
 */
#ifndef CELLPACK_CELLFILE_H
#define CELLPACK_CELLFILE_H

#include <stddef.h>
#include <stdint.h>

/* The version of this reader's API, numbered on its own: it is not
 * cellpack's release version, and moves only when this header's API does.
 * MINOR grows when functions or macros are added; MAJOR would change only
 * if a program written for an older API could no longer build or behave as
 * before. 1.1 adds these version macros and the settings above; the reader
 * before them (1.0) defined no CELLFILE_VERSION_MAJOR. */
#define CELLFILE_VERSION_MAJOR 1
#define CELLFILE_VERSION_MINOR 1

#ifndef CELLFILE_READ_BYTE
#define CELLFILE_READ_BYTE(p) (*(const uint8_t*)(p))
#endif
#ifndef CELLFILE_TEXT_ATTRIBUTES
#define CELLFILE_TEXT_ATTRIBUTES
#endif
#ifndef CELLFILE_READ_TEXT
#define CELLFILE_READ_TEXT(p) (*(const char*)(p))
#endif

/* SDCC compiles every function of the header, called or not, and takes
 * minutes over the inlined ones, so it gets plain static functions. Of
 * plain static functions, GCC and clang (-Wall) and cc65 name each one a
 * program does not call: GCC and clang are told that each may go unused
 * (CELLFILE_INTERNAL_FUNCTION), and other compilers but SDCC find them all
 * named once (cellFileInternalMentionAll, below), also when the program
 * defined CELLFILE_INLINE itself. */
#ifndef CELLFILE_INLINE
#if defined(__SDCC)
#define CELLFILE_INLINE static
#elif defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define CELLFILE_INLINE static inline
#elif defined(__GNUC__)
#define CELLFILE_INLINE static __inline__
#else
#define CELLFILE_INLINE static
#define CELLFILE_INTERNAL_MENTION_ALL
#endif
#elif !defined(__GNUC__) && !defined(__SDCC)
#define CELLFILE_INTERNAL_MENTION_ALL
#endif

/* Internal, not for callers: how each function below is declared. */
#if defined(__GNUC__)
#define CELLFILE_INTERNAL_FUNCTION CELLFILE_INLINE __attribute__((__unused__))
#else
#define CELLFILE_INTERNAL_FUNCTION CELLFILE_INLINE
#endif

/* Internal, not for callers: one byte of the caller's file, through the
 * program's read hook. */
#define CELLFILE_INTERNAL_BYTE(p) ((uint8_t)CELLFILE_READ_BYTE(p))

/* GCC (avr-gcc 5, for one) takes a record that the walk's loop reads only
 * after cellFileFirstRecord or cellFileNextRecord filled it for one that
 * may be unset, and warns inside these functions. */
#if defined(__GNUC__) && !defined(__clang__) && \
    (__GNUC__ > 4 || (__GNUC__ == 4 && __GNUC_MINOR__ >= 7))
#define CELLFILE_INTERNAL_GCC_PRAGMAS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define CELLFILE_FORMAT 2
#define CELLFILE_HEADER_SIZE 4
#define CELLFILE_BOX_SIZE 4
/* The largest valid file: 255 records of a 255 x 255 box, 64 bytes a row. */
#define CELLFILE_MAX_SIZE (4 + 255 * (4 + 64 * 255))

typedef enum CellFileError {
    CELLFILE_OK = 0,
    CELLFILE_TOO_SHORT,      /* fewer bytes than the 4-byte header */
    CELLFILE_BAD_FORMAT,     /* the format byte is not 2 */
    CELLFILE_MISSING_RECORD, /* the file ends where a record should start */
    CELLFILE_CUT_BOX,        /* the file ends inside a record's 4 box bytes */
    CELLFILE_ZERO_WIDTH,     /* width 0 but height not 0 */
    CELLFILE_ZERO_HEIGHT,    /* height 0 but width not 0 */
    CELLFILE_BAD_EMPTY,      /* width and height 0 but minx or miny not 0 */
    CELLFILE_TOO_WIDE,       /* minx + width is more than maxWidth */
    CELLFILE_TOO_TALL,       /* miny + height is more than maxHeight */
    CELLFILE_CUT_ROWS,       /* the packed rows run past the end of the file */
    CELLFILE_TRAILING_BYTES  /* bytes follow the last record */
} CellFileError;
#define CELLFILE_ERROR_COUNT 12

/* A validated file. The fields are read-only for the caller. */
typedef struct CellFile {
    const uint8_t* data; /* the caller's buffer, which must outlive this */
    size_t size;
    int32_t cellCount; /* 0 to 255; as are maxWidth and maxHeight */
    int32_t maxWidth;
    int32_t maxHeight;
    CellFileError error; /* CELLFILE_OK, or why the buffer was refused */
    int32_t errorRecord; /* the record the error is about, -1 for none */
    size_t errorOffset;  /* that record's first byte, or the first byte after
                            the last record for CELLFILE_TRAILING_BYTES */
} CellFile;

/* One record, as a view into the file's buffer. */
typedef struct CellRecord {
    int32_t index; /* record n belongs to cell number n */
    int32_t minx;  /* the box's offset from the cell's first interior pixel */
    int32_t miny;
    int32_t width; /* 0 with height 0 for an empty cell, else 1 to 255 */
    int32_t height;
    int32_t rowBytes;    /* (width + 3) / 4 */
    const uint8_t* rows; /* height packed rows of rowBytes bytes, top row
                            first; NULL for an empty cell */
    size_t offset;       /* of the record's first box byte in the file */
    size_t size;         /* 4 + rowBytes * height */
} CellRecord;

/* Internal, not for callers (use cellFileRecordAtOffset): reads the record
 * that starts at `offset`, checking it against the header and the end of
 * the buffer. Used by validation and by every lookup, so a stale or
 * made-up offset is refused the same way a bad file is. */
CELLFILE_INTERNAL_FUNCTION CellFileError cellFileReadRecord(const CellFile* file, int32_t index,
                                                            size_t offset, CellRecord* record) {
    const uint8_t* box;
    size_t left;
    size_t rowsSize;
    if (offset >= file->size) return CELLFILE_MISSING_RECORD;
    left = file->size - offset;
    if (left < CELLFILE_BOX_SIZE) return CELLFILE_CUT_BOX;
    box = file->data + offset;
    record->index = index;
    record->minx = CELLFILE_INTERNAL_BYTE(box);
    record->miny = CELLFILE_INTERNAL_BYTE(box + 1);
    record->width = CELLFILE_INTERNAL_BYTE(box + 2);
    record->height = CELLFILE_INTERNAL_BYTE(box + 3);
    record->rowBytes = (record->width + 3) / 4;
    record->rows = NULL;
    record->offset = offset;
    record->size = CELLFILE_BOX_SIZE;
    if (record->width == 0 && record->height == 0)
        return record->minx == 0 && record->miny == 0 ? CELLFILE_OK : CELLFILE_BAD_EMPTY;
    if (record->width == 0) return CELLFILE_ZERO_WIDTH;
    if (record->height == 0) return CELLFILE_ZERO_HEIGHT;
    if (record->minx + record->width > file->maxWidth) return CELLFILE_TOO_WIDE;
    if (record->miny + record->height > file->maxHeight) return CELLFILE_TOO_TALL;
    rowsSize = (size_t)record->rowBytes * (size_t)record->height;
    if (rowsSize > left - CELLFILE_BOX_SIZE) return CELLFILE_CUT_ROWS;
    record->rows = box + CELLFILE_BOX_SIZE;
    record->size = CELLFILE_BOX_SIZE + rowsSize;
    return CELLFILE_OK;
}

/* Internal, not for callers: records why cellFileOpen refused the file. */
CELLFILE_INTERNAL_FUNCTION CellFileError cellFileRefuse(CellFile* file, CellFileError error,
                                                        int32_t record, size_t offset) {
    file->error = error;
    file->errorRecord = record;
    file->errorOffset = offset;
    return error;
}

/* Validates the `size` bytes at `data` as a whole packed cell file. On
 * success the records can be read; on failure `file` keeps the error, the
 * record and the offset it is about, and no record can be read. */
CELLFILE_INTERNAL_FUNCTION CellFileError cellFileOpen(CellFile* file, const void* data,
                                                      size_t size) {
    const uint8_t* bytes = (const uint8_t*)data;
    CellRecord record;
    size_t offset = CELLFILE_HEADER_SIZE;
    int32_t i;
    file->data = bytes;
    file->size = bytes == NULL ? 0 : size;
    file->cellCount = 0;
    file->maxWidth = 0;
    file->maxHeight = 0;
    file->error = CELLFILE_OK;
    file->errorRecord = -1;
    file->errorOffset = 0;
    if (file->size < CELLFILE_HEADER_SIZE) return cellFileRefuse(file, CELLFILE_TOO_SHORT, -1, 0);
    if (CELLFILE_INTERNAL_BYTE(bytes) != CELLFILE_FORMAT)
        return cellFileRefuse(file, CELLFILE_BAD_FORMAT, -1, 0);
    file->cellCount = CELLFILE_INTERNAL_BYTE(bytes + 1);
    file->maxWidth = CELLFILE_INTERNAL_BYTE(bytes + 2);
    file->maxHeight = CELLFILE_INTERNAL_BYTE(bytes + 3);
    for (i = 0; i < file->cellCount; ++i) {
        CellFileError error = cellFileReadRecord(file, i, offset, &record);
        if (error != CELLFILE_OK) return cellFileRefuse(file, error, i, offset);
        offset += record.size;
    }
    if (offset != file->size) return cellFileRefuse(file, CELLFILE_TRAILING_BYTES, -1, offset);
    return CELLFILE_OK;
}

/* Reads record `index` at `offset` (from cellFileRecordOffsets or an earlier
 * record) in constant time. Returns 1 and fills `record`, or returns 0 and
 * leaves it unchanged when the file was refused, the index is out of range
 * or no valid record starts there. */
CELLFILE_INTERNAL_FUNCTION int cellFileRecordAtOffset(const CellFile* file, int32_t index,
                                                      size_t offset, CellRecord* record) {
    CellRecord found;
    if (file->error != CELLFILE_OK || index < 0 || index >= file->cellCount) return 0;
    if (cellFileReadRecord(file, index, offset, &found) != CELLFILE_OK) return 0;
    *record = found;
    return 1;
}

/* Record 0; returns 0 when the file has no records or was refused. */
CELLFILE_INTERNAL_FUNCTION int cellFileFirstRecord(const CellFile* file, CellRecord* record) {
    return cellFileRecordAtOffset(file, 0, CELLFILE_HEADER_SIZE, record);
}

/* Moves `record` on to the record after it; returns 0 after the last. */
CELLFILE_INTERNAL_FUNCTION int cellFileNextRecord(const CellFile* file, CellRecord* record) {
    if (record->index < 0 || record->index >= file->cellCount - 1) return 0;
    return cellFileRecordAtOffset(file, record->index + 1, record->offset + record->size, record);
}

/* Record `index`, found by walking the records before it. */
CELLFILE_INTERNAL_FUNCTION int cellFileRecordAt(const CellFile* file, int32_t index,
                                                CellRecord* record) {
    CellRecord walk;
    int more;
    if (index < 0 || index >= file->cellCount) return 0;
    for (more = cellFileFirstRecord(file, &walk); more && walk.index < index;
         more = cellFileNextRecord(file, &walk)) {
    }
    if (more) *record = walk;
    return more;
}

/* Fills offsets[0 .. n - 1] with the offsets of records 0 .. n - 1, where n
 * is the smaller of `capacity` and cellCount, and returns n (0 for a refused
 * file). A valid file is at most CELLFILE_MAX_SIZE bytes, so every offset
 * fits in 32 bits. */
CELLFILE_INTERNAL_FUNCTION int32_t cellFileRecordOffsets(const CellFile* file, uint32_t* offsets,
                                                         int32_t capacity) {
    CellRecord record;
    int32_t n = 0;
    int more;
    for (more = cellFileFirstRecord(file, &record); more && n < capacity;
         more = cellFileNextRecord(file, &record))
        offsets[n++] = (uint32_t)record.offset;
    return n;
}

CELLFILE_INTERNAL_FUNCTION int cellRecordIsEmpty(const CellRecord* record) {
    return record->rows == NULL;
}

/* The pixel code (0 to 3) at (x, y) of the record's box, x from its left
 * column and y from its top row; -1 outside the box or for an empty cell.
 * The cell's local pixel is (minx + x, miny + y). */
CELLFILE_INTERNAL_FUNCTION int cellRecordPixel(const CellRecord* record, int32_t x, int32_t y) {
    uint8_t byte;
    if (record->rows == NULL || x < 0 || y < 0 || x >= record->width || y >= record->height)
        return -1;
    byte = CELLFILE_INTERNAL_BYTE(record->rows + (size_t)y * (size_t)record->rowBytes +
                                  (size_t)(x / 4));
    return (byte >> (6 - 2 * (x % 4))) & 3;
}

/* Text output into a caller's fixed buffer, cut short when it is full.
 * Internal, not for callers: the state of cellFileDescribeError. */
typedef struct CellFileText {
    char* out;
    size_t capacity;
    size_t length; /* what the whole text needs, without its final NUL */
} CellFileText;

/* Internal, not for callers: adds one character. */
CELLFILE_INTERNAL_FUNCTION void cellFileInternalPutChar(CellFileText* text, char c) {
    if (text->length + 1 < text->capacity) text->out[text->length] = c;
    ++text->length;
}

/* Internal, not for callers: adds `value` in decimal. */
CELLFILE_INTERNAL_FUNCTION void cellFileTextNumber(CellFileText* text, size_t value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = (char)('0' + (int)(value % 10));
        value /= 10;
    } while (value != 0);
    while (count > 0) cellFileInternalPutChar(text, digits[--count]);
}

#ifndef CELLFILE_NO_TEXT

/* Internal, not for callers: the codes that stand for a value in the
 * texts below, each a byte below ' ' (as a number here, and as a one-byte
 * string in the texts). A value is written in decimal; PLURAL writes "s"
 * unless the value written last was 1, and SINGULAR, followed by a value's
 * code, writes "s" when that value is 1. */
enum CellFileInternalCode {
    CELLFILE_INTERNAL_CODE_RECORD = 1, /* errorRecord */
    CELLFILE_INTERNAL_CODE_SIZE,       /* the file's size */
    CELLFILE_INTERNAL_CODE_FORMAT,     /* the format byte */
    CELLFILE_INTERNAL_CODE_COUNT,      /* cellCount */
    CELLFILE_INTERNAL_CODE_MINX,       /* the refused record's four box bytes */
    CELLFILE_INTERNAL_CODE_MINY,
    CELLFILE_INTERNAL_CODE_WIDTH,
    CELLFILE_INTERNAL_CODE_HEIGHT,
    CELLFILE_INTERNAL_CODE_MAX_WIDTH,  /* maxWidth */
    CELLFILE_INTERNAL_CODE_MAX_HEIGHT, /* maxHeight */
    CELLFILE_INTERNAL_CODE_ROW_BYTES,  /* the record's bytes a row */
    CELLFILE_INTERNAL_CODE_ROWS_SIZE,  /* the bytes its rows need */
    CELLFILE_INTERNAL_CODE_ROWS_LEFT,  /* the bytes left after its box */
    CELLFILE_INTERNAL_CODE_TRAILING,   /* the bytes after the last record */
    CELLFILE_INTERNAL_CODE_PLURAL,
    CELLFILE_INTERNAL_CODE_SINGULAR
};
#define CELLFILE_INTERNAL_RECORD "\001"
#define CELLFILE_INTERNAL_SIZE "\002"
#define CELLFILE_INTERNAL_FORMAT "\003"
#define CELLFILE_INTERNAL_COUNT "\004"
#define CELLFILE_INTERNAL_MINX "\005"
#define CELLFILE_INTERNAL_MINY "\006"
#define CELLFILE_INTERNAL_WIDTH "\007"
#define CELLFILE_INTERNAL_HEIGHT "\010"
#define CELLFILE_INTERNAL_MAX_WIDTH "\011"
#define CELLFILE_INTERNAL_MAX_HEIGHT "\012"
#define CELLFILE_INTERNAL_ROW_BYTES "\013"
#define CELLFILE_INTERNAL_ROWS_SIZE "\014"
#define CELLFILE_INTERNAL_ROWS_LEFT "\015"
#define CELLFILE_INTERNAL_TRAILING "\016"
#define CELLFILE_INTERNAL_PLURAL "\017"
#define CELLFILE_INTERNAL_SINGULAR "\020"
#define CELLFILE_INTERNAL_EMPTY " (an empty record is 00 00 00 00)"
/* Internal, not for callers: the texts, in three lists of
 * CELLFILE_INTERNAL_TEXT(code, text) entries with CELLFILE_INTERNAL_THEN
 * between one and the next: the short text of each error code, then its
 * long text in two parts (the second part in an array of its own, for the
 * length C89 promises a string literal). Each list is expanded three
 * times, those two macros defined anew each time (cc65 does not expand a
 * macro whose name is passed as an argument, so they are not): into an
 * enum of each text's place, by which the lookup below finds it; into a
 * check that each text's place is its code; and into an array of the
 * texts, each ended by a NUL. So a code added to CellFileError, or a text
 * moved or left out, stops the build (an array of negative size, named
 * after the code) instead of giving some code another's text. */
/* clang-format off */
#define CELLFILE_INTERNAL_SHORT_TEXTS                                                              \
    CELLFILE_INTERNAL_TEXT(CELLFILE_OK, "no error")                                                \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_TOO_SHORT,                              \
        "file shorter than the 4-byte header")                                                     \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_BAD_FORMAT, "format byte is not 2")     \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_MISSING_RECORD,                         \
        "file ends before the last record")                                                        \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_CUT_BOX,                                \
        "file ends inside a record's box bytes")                                                   \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_ZERO_WIDTH,                             \
        "record with width 0 but height not 0")                                                    \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_ZERO_HEIGHT,                            \
        "record with height 0 but width not 0")                                                    \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_BAD_EMPTY,                              \
        "empty record with minx or miny not 0")                                                    \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_TOO_WIDE,                               \
        "record's minx + width is more than maxWidth")                                             \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_TOO_TALL,                               \
        "record's miny + height is more than maxHeight")                                           \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_CUT_ROWS,                               \
        "record runs past the end of the file")                                                    \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_TRAILING_BYTES,                         \
        "bytes follow the last record")
#define CELLFILE_INTERNAL_LONG_TEXTS                                                               \
    CELLFILE_INTERNAL_TEXT(CELLFILE_OK, "no error")                                                \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_TOO_SHORT,                              \
        "the file is " CELLFILE_INTERNAL_SIZE " byte" CELLFILE_INTERNAL_PLURAL                     \
        " long, shorter than the 4-byte header")                                                   \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_BAD_FORMAT,                             \
        "the format byte is " CELLFILE_INTERNAL_FORMAT ", not 2")                                  \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_MISSING_RECORD,                         \
        "record " CELLFILE_INTERNAL_RECORD " is missing: the file ends after "                     \
        CELLFILE_INTERNAL_RECORD " of " CELLFILE_INTERNAL_COUNT " record"                          \
        CELLFILE_INTERNAL_PLURAL)                                                                  \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_CUT_BOX,                                \
        "record " CELLFILE_INTERNAL_RECORD " is cut short: the file ends inside its 4 box bytes")  \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_ZERO_WIDTH,                             \
        "record " CELLFILE_INTERNAL_RECORD " has width 0 but height " CELLFILE_INTERNAL_HEIGHT     \
        CELLFILE_INTERNAL_EMPTY)                                                                   \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_ZERO_HEIGHT,                            \
        "record " CELLFILE_INTERNAL_RECORD " has height 0 but width " CELLFILE_INTERNAL_WIDTH      \
        CELLFILE_INTERNAL_EMPTY)
#define CELLFILE_INTERNAL_LONG_REST_TEXTS                                                          \
    CELLFILE_INTERNAL_TEXT(CELLFILE_BAD_EMPTY,                                                     \
        "record " CELLFILE_INTERNAL_RECORD " has width and height 0 but minx "                     \
        CELLFILE_INTERNAL_MINX " and miny " CELLFILE_INTERNAL_MINY CELLFILE_INTERNAL_EMPTY)        \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_TOO_WIDE,                               \
        "record " CELLFILE_INTERNAL_RECORD " is wider than the cells: minx "                       \
        CELLFILE_INTERNAL_MINX " + width " CELLFILE_INTERNAL_WIDTH " is more than maxWidth "       \
        CELLFILE_INTERNAL_MAX_WIDTH)                                                               \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_TOO_TALL,                               \
        "record " CELLFILE_INTERNAL_RECORD " is taller than the cells: miny "                      \
        CELLFILE_INTERNAL_MINY " + height " CELLFILE_INTERNAL_HEIGHT " is more than maxHeight "    \
        CELLFILE_INTERNAL_MAX_HEIGHT)                                                              \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_CUT_ROWS,                               \
        "record " CELLFILE_INTERNAL_RECORD " runs past the end of the file: its "                  \
        CELLFILE_INTERNAL_HEIGHT " packed row" CELLFILE_INTERNAL_PLURAL " of "                     \
        CELLFILE_INTERNAL_ROW_BYTES " byte" CELLFILE_INTERNAL_PLURAL " need"                       \
        CELLFILE_INTERNAL_SINGULAR CELLFILE_INTERNAL_HEIGHT " " CELLFILE_INTERNAL_ROWS_SIZE        \
        " byte" CELLFILE_INTERNAL_PLURAL ", " CELLFILE_INTERNAL_ROWS_LEFT " left")                 \
    CELLFILE_INTERNAL_THEN CELLFILE_INTERNAL_TEXT(CELLFILE_TRAILING_BYTES,                         \
        CELLFILE_INTERNAL_TRAILING " byte" CELLFILE_INTERNAL_PLURAL " follow"                      \
        CELLFILE_INTERNAL_SINGULAR CELLFILE_INTERNAL_TRAILING " the last record")
/* clang-format on */

/* Internal, not for callers: the place of each text in its group. After
 * the short texts, the one for a code out of range; after the long texts,
 * the long text of a record error whose box lies outside the buffer, which
 * the short text then follows. */
#define CELLFILE_INTERNAL_THEN
#define CELLFILE_INTERNAL_TEXT(code, text) CELLFILE_INTERNAL_SHORT_AT_##code,
enum CellFileInternalShortPlace {
    CELLFILE_INTERNAL_SHORT_TEXTS CELLFILE_INTERNAL_SHORT_AT_UNKNOWN
};
#undef CELLFILE_INTERNAL_TEXT
#define CELLFILE_INTERNAL_TEXT(code, text) CELLFILE_INTERNAL_LONG_AT_##code,
enum CellFileInternalLongPlace { CELLFILE_INTERNAL_LONG_TEXTS CELLFILE_INTERNAL_LONG_AT_REST };
enum CellFileInternalLongRestPlace {
    CELLFILE_INTERNAL_LONG_BEFORE_REST = CELLFILE_INTERNAL_LONG_AT_REST - 1,
    CELLFILE_INTERNAL_LONG_REST_TEXTS CELLFILE_INTERNAL_LONG_AT_NO_BOX
};
#undef CELLFILE_INTERNAL_TEXT
#undef CELLFILE_INTERNAL_THEN

/* Internal, not for callers: each text is at its code's place, and each
 * group holds a text for every code. A check is an array type whose size
 * is 1 when `place` and `code` are equal and negative when they are not,
 * written without a comparison, which cc65 would warn about. */
#define CELLFILE_INTERNAL_CHECK(name, place, code) \
    typedef char name[1 - 2 * ((int)(place) - (int)(code)) * ((int)(place) - (int)(code))]
#define CELLFILE_INTERNAL_THEN ;
#define CELLFILE_INTERNAL_TEXT(code, text)                                                         \
    CELLFILE_INTERNAL_CHECK(cellFileInternalShortTextOf_##code, CELLFILE_INTERNAL_SHORT_AT_##code, \
                            code)
CELLFILE_INTERNAL_SHORT_TEXTS;
#undef CELLFILE_INTERNAL_TEXT
#define CELLFILE_INTERNAL_TEXT(code, text)                                                       \
    CELLFILE_INTERNAL_CHECK(cellFileInternalLongTextOf_##code, CELLFILE_INTERNAL_LONG_AT_##code, \
                            code)
CELLFILE_INTERNAL_LONG_TEXTS;
CELLFILE_INTERNAL_LONG_REST_TEXTS;
#undef CELLFILE_INTERNAL_TEXT
#undef CELLFILE_INTERNAL_THEN
CELLFILE_INTERNAL_CHECK(cellFileInternalShortTextOfEveryCode, CELLFILE_INTERNAL_SHORT_AT_UNKNOWN,
                        CELLFILE_ERROR_COUNT);
CELLFILE_INTERNAL_CHECK(cellFileInternalLongTextOfEveryCode, CELLFILE_INTERNAL_LONG_AT_NO_BOX,
                        CELLFILE_ERROR_COUNT);

/* Where each group of texts starts, in the numbering of
 * cellFileInternalText. */
#define CELLFILE_INTERNAL_SHORT 0
#define CELLFILE_INTERNAL_LONG ((int)CELLFILE_INTERNAL_SHORT_AT_UNKNOWN + 1)
#define CELLFILE_INTERNAL_LONG_REST (CELLFILE_INTERNAL_LONG + (int)CELLFILE_INTERNAL_LONG_AT_REST)
#define CELLFILE_INTERNAL_NO_BOX (CELLFILE_INTERNAL_LONG + (int)CELLFILE_INTERNAL_LONG_AT_NO_BOX)

/* Internal, not for callers: text number `index`, in the memory that
 * CELLFILE_TEXT_ATTRIBUTES names. The texts are held in three arrays of
 * texts each ended by a NUL, each under the 509 characters that C89
 * promises for a string literal; a few tables read by one small loop keep
 * the code small and quick to compile on every compiler. */
CELLFILE_INTERNAL_FUNCTION const char* cellFileInternalText(int index) {
#define CELLFILE_INTERNAL_TEXT(code, text) text
#define CELLFILE_INTERNAL_THEN "\0"
    static const char shortTexts[] CELLFILE_TEXT_ATTRIBUTES = CELLFILE_INTERNAL_SHORT_TEXTS
        "\0"
        "unknown error";
    static const char longTexts[] CELLFILE_TEXT_ATTRIBUTES = CELLFILE_INTERNAL_LONG_TEXTS;
    static const char restTexts[] CELLFILE_TEXT_ATTRIBUTES = CELLFILE_INTERNAL_LONG_REST_TEXTS
        "\0"
        "record " CELLFILE_INTERNAL_RECORD ": ";
#undef CELLFILE_INTERNAL_TEXT
#undef CELLFILE_INTERNAL_THEN
    const char* text = shortTexts;
    if (index >= CELLFILE_INTERNAL_LONG_REST) {
        text = restTexts;
        index -= CELLFILE_INTERNAL_LONG_REST;
    } else if (index >= CELLFILE_INTERNAL_LONG) {
        text = longTexts;
        index -= CELLFILE_INTERNAL_LONG;
    }
    for (; index > 0; --index)
        while (CELLFILE_READ_TEXT(text++) != '\0') {
        }
    return text;
}

/* Internal, not for callers: the value a code of the texts stands for.
 * `box` is the refused record's box bytes, NULL when there are none. */
CELLFILE_INTERNAL_FUNCTION size_t cellFileInternalValue(const CellFile* file, const uint8_t* box,
                                                        int code) {
    size_t rowBytes;
    switch (code) {
        case CELLFILE_INTERNAL_CODE_RECORD:
            return (size_t)file->errorRecord;
        case CELLFILE_INTERNAL_CODE_SIZE:
            return file->size;
        case CELLFILE_INTERNAL_CODE_FORMAT:
            return CELLFILE_INTERNAL_BYTE(file->data);
        case CELLFILE_INTERNAL_CODE_COUNT:
            return (size_t)file->cellCount;
        case CELLFILE_INTERNAL_CODE_MAX_WIDTH:
            return (size_t)file->maxWidth;
        case CELLFILE_INTERNAL_CODE_MAX_HEIGHT:
            return (size_t)file->maxHeight;
        case CELLFILE_INTERNAL_CODE_TRAILING:
            return file->size - file->errorOffset;
        default:
            break;
    }
    /* The rest describe the record's box, which only a text that has one
     * names. */
    if (box == NULL) return 0;
    rowBytes = ((size_t)CELLFILE_INTERNAL_BYTE(box + 2) + 3) / 4;
    switch (code) {
        case CELLFILE_INTERNAL_CODE_ROW_BYTES:
            return rowBytes;
        case CELLFILE_INTERNAL_CODE_ROWS_SIZE:
            return rowBytes * CELLFILE_INTERNAL_BYTE(box + 3);
        case CELLFILE_INTERNAL_CODE_ROWS_LEFT:
            return file->size - file->errorOffset - CELLFILE_BOX_SIZE;
        default:
            return CELLFILE_INTERNAL_BYTE(box + (code - CELLFILE_INTERNAL_CODE_MINX));
    }
}

/* Internal, not for callers: adds a text of the table, with its codes
 * replaced by the values they stand for. */
CELLFILE_INTERNAL_FUNCTION void cellFileInternalPutText(CellFileText* text, const char* piece,
                                                        const CellFile* file, const uint8_t* box) {
    size_t last = 0;
    char c;
    while ((c = (char)CELLFILE_READ_TEXT(piece++)) != '\0') {
        int code = (int)(unsigned char)c;
        if (code < CELLFILE_INTERNAL_CODE_PLURAL) {
            last = cellFileInternalValue(file, box, code);
            cellFileTextNumber(text, last);
        } else if (code == CELLFILE_INTERNAL_CODE_PLURAL) {
            if (last != 1) cellFileInternalPutChar(text, 's');
        } else if (code == CELLFILE_INTERNAL_CODE_SINGULAR) {
            code = (int)(unsigned char)CELLFILE_READ_TEXT(piece++);
            if (cellFileInternalValue(file, box, code) == 1) cellFileInternalPutChar(text, 's');
        } else {
            cellFileInternalPutChar(text, c);
        }
    }
}

/* Internal, not for callers: the one-line account of cellFileDescribeError. */
CELLFILE_INTERNAL_FUNCTION void cellFileInternalDescribe(CellFileText* text, const CellFile* file) {
    const uint8_t* box = NULL;
    int error = (int)file->error;
    if (file->errorRecord >= 0 && file->errorOffset + CELLFILE_BOX_SIZE <= file->size)
        box = file->data + file->errorOffset;
    if (error < 0 || error >= CELLFILE_ERROR_COUNT) {
        error = CELLFILE_ERROR_COUNT;
    } else if (box == NULL && error >= CELLFILE_ZERO_WIDTH && error <= CELLFILE_CUT_ROWS) {
        cellFileInternalPutText(text, cellFileInternalText(CELLFILE_INTERNAL_NO_BOX), file, box);
    } else {
        error += CELLFILE_INTERNAL_LONG;
    }
    cellFileInternalPutText(text, cellFileInternalText(error), file, box);
}

#endif /* CELLFILE_NO_TEXT */

/* A short fixed text for each error code, without the record number; ""
 * with CELLFILE_NO_TEXT. The text lies where CELLFILE_TEXT_ATTRIBUTES puts
 * it, so read it with CELLFILE_READ_TEXT when that is program memory. */
CELLFILE_INTERNAL_FUNCTION const char* cellFileErrorText(CellFileError error) {
#ifdef CELLFILE_NO_TEXT
    static const char none[1] CELLFILE_TEXT_ATTRIBUTES = {0};
    (void)error;
    return none;
#else
    int index = (int)error;
    if (index < 0 || index >= CELLFILE_ERROR_COUNT) index = CELLFILE_ERROR_COUNT;
    return cellFileInternalText(CELLFILE_INTERNAL_SHORT + index);
#endif
}

/* Writes a one-line account of why the file was refused, with the record
 * and the values involved, e.g. "record 7 runs past the end of the file:
 * its 3 packed rows of 2 bytes need 6 bytes, 2 left"; with
 * CELLFILE_NO_TEXT the error code's number alone, e.g. "10". Always
 * NUL-terminates when `capacity` is not 0; returns the length the whole
 * text needs, as snprintf does. */
CELLFILE_INTERNAL_FUNCTION size_t cellFileDescribeError(const CellFile* file, char* out,
                                                        size_t capacity) {
    CellFileText text;
    text.out = out;
    text.capacity = out == NULL ? 0 : capacity;
    text.length = 0;
#ifdef CELLFILE_NO_TEXT
    cellFileTextNumber(&text, (size_t)file->error);
#else
    cellFileInternalDescribe(&text, file);
#endif
    if (text.capacity > 0)
        text.out[text.length < text.capacity ? text.length : text.capacity - 1] = '\0';
    return text.length;
}

#ifdef CELLFILE_INTERNAL_MENTION_ALL
/* Internal, not for callers: names every function here once, itself too,
 * so that a compiler that warns about each static function a program does
 * not call (cc65 does) finds them all used. It adds one empty function. */
static void cellFileInternalMentionAll(void) {
    (void)cellFileReadRecord;
    (void)cellFileRefuse;
    (void)cellFileOpen;
    (void)cellFileRecordAtOffset;
    (void)cellFileFirstRecord;
    (void)cellFileNextRecord;
    (void)cellFileRecordAt;
    (void)cellFileRecordOffsets;
    (void)cellRecordIsEmpty;
    (void)cellRecordPixel;
    (void)cellFileInternalPutChar;
    (void)cellFileTextNumber;
#ifndef CELLFILE_NO_TEXT
    (void)cellFileInternalText;
    (void)cellFileInternalValue;
    (void)cellFileInternalPutText;
    (void)cellFileInternalDescribe;
#endif
    (void)cellFileErrorText;
    (void)cellFileDescribeError;
    (void)cellFileInternalMentionAll;
}
#endif

#ifdef __cplusplus
}
#endif

#ifdef CELLFILE_INTERNAL_GCC_PRAGMAS
#pragma GCC diagnostic pop
#endif

#endif /* CELLPACK_CELLFILE_H */
