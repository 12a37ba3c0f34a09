/* cellpack/cellfile.h: reading packed cell files, for firmware and tools.
 *
 * One header, C99 and C++, no allocation, no I/O and nothing from the C
 * library beyond <stddef.h> and <stdint.h>. The caller keeps the file's
 * bytes in memory; the reader validates them whole once, and afterwards
 * hands out each record's box and pixel codes straight from that buffer.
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
 */
#ifndef CELLPACK_CELLFILE_H
#define CELLPACK_CELLFILE_H

#include <stddef.h>
#include <stdint.h>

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

/* Reads the record that starts at `offset`, checking it against the header
 * and the end of the buffer. Used by validation and by every lookup, so a
 * stale or made-up offset is refused the same way a bad file is. */
static inline CellFileError cellFileReadRecord(const CellFile* file, int32_t index, size_t offset,
                                               CellRecord* record) {
    const uint8_t* box;
    size_t left;
    size_t rowsSize;
    if (offset >= file->size) return CELLFILE_MISSING_RECORD;
    left = file->size - offset;
    if (left < CELLFILE_BOX_SIZE) return CELLFILE_CUT_BOX;
    box = file->data + offset;
    record->index = index;
    record->minx = box[0];
    record->miny = box[1];
    record->width = box[2];
    record->height = box[3];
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

static inline CellFileError cellFileRefuse(CellFile* file, CellFileError error, int32_t record,
                                           size_t offset) {
    file->error = error;
    file->errorRecord = record;
    file->errorOffset = offset;
    return error;
}

/* Validates the `size` bytes at `data` as a whole packed cell file. On
 * success the records can be read; on failure `file` keeps the error, the
 * record and the offset it is about, and no record can be read. */
static inline CellFileError cellFileOpen(CellFile* file, const void* data, size_t size) {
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
    if (bytes[0] != CELLFILE_FORMAT) return cellFileRefuse(file, CELLFILE_BAD_FORMAT, -1, 0);
    file->cellCount = bytes[1];
    file->maxWidth = bytes[2];
    file->maxHeight = bytes[3];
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
static inline int cellFileRecordAtOffset(const CellFile* file, int32_t index, size_t offset,
                                         CellRecord* record) {
    CellRecord found;
    if (file->error != CELLFILE_OK || index < 0 || index >= file->cellCount) return 0;
    if (cellFileReadRecord(file, index, offset, &found) != CELLFILE_OK) return 0;
    *record = found;
    return 1;
}

/* Record 0; returns 0 when the file has no records or was refused. */
static inline int cellFileFirstRecord(const CellFile* file, CellRecord* record) {
    return cellFileRecordAtOffset(file, 0, CELLFILE_HEADER_SIZE, record);
}

/* Moves `record` on to the record after it; returns 0 after the last. */
static inline int cellFileNextRecord(const CellFile* file, CellRecord* record) {
    if (record->index < 0 || record->index >= file->cellCount - 1) return 0;
    return cellFileRecordAtOffset(file, record->index + 1, record->offset + record->size, record);
}

/* Record `index`, found by walking the records before it. */
static inline int cellFileRecordAt(const CellFile* file, int32_t index, CellRecord* record) {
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
static inline int32_t cellFileRecordOffsets(const CellFile* file, uint32_t* offsets,
                                            int32_t capacity) {
    CellRecord record;
    int32_t n = 0;
    int more;
    for (more = cellFileFirstRecord(file, &record); more && n < capacity;
         more = cellFileNextRecord(file, &record))
        offsets[n++] = (uint32_t)record.offset;
    return n;
}

static inline int cellRecordIsEmpty(const CellRecord* record) {
    return record->rows == NULL;
}

/* The pixel code (0 to 3) at (x, y) of the record's box, x from its left
 * column and y from its top row; -1 outside the box or for an empty cell.
 * The cell's local pixel is (minx + x, miny + y). */
static inline int cellRecordPixel(const CellRecord* record, int32_t x, int32_t y) {
    uint8_t byte;
    if (record->rows == NULL || x < 0 || y < 0 || x >= record->width || y >= record->height)
        return -1;
    byte = record->rows[(size_t)y * (size_t)record->rowBytes + (size_t)(x / 4)];
    return (byte >> (6 - 2 * (x % 4))) & 3;
}

/* A short fixed text for each error code, without the record number. */
static inline const char* cellFileErrorText(CellFileError error) {
    switch (error) {
        case CELLFILE_OK:
            return "no error";
        case CELLFILE_TOO_SHORT:
            return "file shorter than the 4-byte header";
        case CELLFILE_BAD_FORMAT:
            return "format byte is not 2";
        case CELLFILE_MISSING_RECORD:
            return "file ends before the last record";
        case CELLFILE_CUT_BOX:
            return "file ends inside a record's box bytes";
        case CELLFILE_ZERO_WIDTH:
            return "record with width 0 but height not 0";
        case CELLFILE_ZERO_HEIGHT:
            return "record with height 0 but width not 0";
        case CELLFILE_BAD_EMPTY:
            return "empty record with minx or miny not 0";
        case CELLFILE_TOO_WIDE:
            return "record's minx + width is more than maxWidth";
        case CELLFILE_TOO_TALL:
            return "record's miny + height is more than maxHeight";
        case CELLFILE_CUT_ROWS:
            return "record runs past the end of the file";
        case CELLFILE_TRAILING_BYTES:
            return "bytes follow the last record";
    }
    return "unknown error";
}

/* Text output into a caller's fixed buffer, cut short when it is full. */
typedef struct CellFileText {
    char* out;
    size_t capacity;
    size_t length; /* what the whole text needs, without its final NUL */
} CellFileText;

static inline void cellFileTextPut(CellFileText* text, const char* piece) {
    for (; *piece != '\0'; ++piece, ++text->length)
        if (text->length + 1 < text->capacity) text->out[text->length] = *piece;
}

static inline void cellFileTextNumber(CellFileText* text, size_t value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = (char)('0' + (int)(value % 10));
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        char one[2];
        one[0] = digits[--count];
        one[1] = '\0';
        cellFileTextPut(text, one);
    }
}

/* A count and its noun, singular for 1: "1 byte", "6 bytes". */
static inline void cellFileTextCount(CellFileText* text, size_t count, const char* one,
                                     const char* many) {
    cellFileTextNumber(text, count);
    cellFileTextPut(text, " ");
    cellFileTextPut(text, count == 1 ? one : many);
}

static inline void cellFileTextRecord(CellFileText* text, const CellFile* file) {
    cellFileTextPut(text, "record ");
    cellFileTextNumber(text, (size_t)file->errorRecord);
}

/* Writes a one-line account of why the file was refused, with the record
 * and the values involved, e.g. "record 7 runs past the end of the file:
 * its 3 packed rows of 2 bytes need 6 bytes, 2 are left". Always
 * NUL-terminates when `capacity` is not 0; returns the length the whole
 * text needs, as snprintf does. */
static inline size_t cellFileDescribeError(const CellFile* file, char* out, size_t capacity) {
    CellFileText text;
    const uint8_t* box = NULL;
    text.out = out;
    text.capacity = out == NULL ? 0 : capacity;
    text.length = 0;
    if (file->errorRecord >= 0 && file->errorOffset + CELLFILE_BOX_SIZE <= file->size)
        box = file->data + file->errorOffset;
    switch (file->error) {
        case CELLFILE_OK:
            cellFileTextPut(&text, "no error");
            break;
        case CELLFILE_TOO_SHORT:
            cellFileTextPut(&text, "the file is ");
            cellFileTextCount(&text, file->size, "byte", "bytes");
            cellFileTextPut(&text, " long, shorter than the 4-byte header");
            break;
        case CELLFILE_BAD_FORMAT:
            cellFileTextPut(&text, "the format byte is ");
            cellFileTextNumber(&text, file->data[0]);
            cellFileTextPut(&text, ", not 2");
            break;
        case CELLFILE_MISSING_RECORD:
            cellFileTextRecord(&text, file);
            cellFileTextPut(&text, " is missing: the file ends after ");
            cellFileTextNumber(&text, (size_t)file->errorRecord);
            cellFileTextPut(&text, " of ");
            cellFileTextCount(&text, (size_t)file->cellCount, "record", "records");
            break;
        case CELLFILE_CUT_BOX:
            cellFileTextRecord(&text, file);
            cellFileTextPut(&text, " is cut short: the file ends inside its 4 box bytes");
            break;
        case CELLFILE_ZERO_WIDTH:
        case CELLFILE_ZERO_HEIGHT:
        case CELLFILE_BAD_EMPTY:
        case CELLFILE_TOO_WIDE:
        case CELLFILE_TOO_TALL:
        case CELLFILE_CUT_ROWS:
            cellFileTextRecord(&text, file);
            if (box == NULL) {
                cellFileTextPut(&text, ": ");
                cellFileTextPut(&text, cellFileErrorText(file->error));
            } else if (file->error == CELLFILE_ZERO_WIDTH) {
                cellFileTextPut(&text, " has width 0 but height ");
                cellFileTextNumber(&text, box[3]);
                cellFileTextPut(&text, " (an empty record is 00 00 00 00)");
            } else if (file->error == CELLFILE_ZERO_HEIGHT) {
                cellFileTextPut(&text, " has height 0 but width ");
                cellFileTextNumber(&text, box[2]);
                cellFileTextPut(&text, " (an empty record is 00 00 00 00)");
            } else if (file->error == CELLFILE_BAD_EMPTY) {
                cellFileTextPut(&text, " has width and height 0 but minx ");
                cellFileTextNumber(&text, box[0]);
                cellFileTextPut(&text, " and miny ");
                cellFileTextNumber(&text, box[1]);
                cellFileTextPut(&text, " (an empty record is 00 00 00 00)");
            } else if (file->error == CELLFILE_TOO_WIDE) {
                cellFileTextPut(&text, " is wider than the cells: minx ");
                cellFileTextNumber(&text, box[0]);
                cellFileTextPut(&text, " + width ");
                cellFileTextNumber(&text, box[2]);
                cellFileTextPut(&text, " is more than maxWidth ");
                cellFileTextNumber(&text, (size_t)file->maxWidth);
            } else if (file->error == CELLFILE_TOO_TALL) {
                cellFileTextPut(&text, " is taller than the cells: miny ");
                cellFileTextNumber(&text, box[1]);
                cellFileTextPut(&text, " + height ");
                cellFileTextNumber(&text, box[3]);
                cellFileTextPut(&text, " is more than maxHeight ");
                cellFileTextNumber(&text, (size_t)file->maxHeight);
            } else {
                const size_t rowBytes = ((size_t)box[2] + 3) / 4;
                cellFileTextPut(&text, " runs past the end of the file: its ");
                cellFileTextCount(&text, box[3], "packed row", "packed rows");
                cellFileTextPut(&text, " of ");
                cellFileTextCount(&text, rowBytes, "byte", "bytes");
                cellFileTextPut(&text, box[3] == 1 ? " needs " : " need ");
                cellFileTextCount(&text, rowBytes * box[3], "byte", "bytes");
                cellFileTextPut(&text, ", ");
                cellFileTextNumber(&text, file->size - file->errorOffset - CELLFILE_BOX_SIZE);
                cellFileTextPut(&text, " left");
            }
            break;
        case CELLFILE_TRAILING_BYTES:
            cellFileTextNumber(&text, file->size - file->errorOffset);
            cellFileTextPut(
                &text, file->size - file->errorOffset == 1 ? " byte follows" : " bytes follow");
            cellFileTextPut(&text, " the last record");
            break;
        default:
            cellFileTextPut(&text, cellFileErrorText(file->error));
            break;
    }
    if (text.capacity > 0)
        text.out[text.length < text.capacity ? text.length : text.capacity - 1] = '\0';
    return text.length;
}

#ifdef __cplusplus
}
#endif

#endif /* CELLPACK_CELLFILE_H */
