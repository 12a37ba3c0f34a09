// SPDX-License-Identifier: MIT
// The packed cell file reader, compiled here as C++ (cellfile_c_test.c
// compiles it as C99).
#include "cellpack/cellfile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sheet_text.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using cellpack::testing::workedExampleFile;

// The first operand is taken by value, so appending changes a private copy and a shared fixture
// such as workedExampleFile() keeps its bytes.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string describe(const CellFile& file) {
    // The description is cut to the buffer it gets, so this one must stay longer than the longest
    // message in malformedCases(), or comparisons there would see a shortened text.
    char text[256];
    cellFileDescribeError(&file, text, sizeof text);
    return text;
}

TEST(CellFileReader, WalksTheWorkedExampleInOrder) {
    CellFile file;
    // The reader works on the caller's bytes without copying them, as the check of record.rows
    // below shows, so the buffer has to outlive both the CellFile and its records.
    ASSERT_EQ(cellFileOpen(&file, workedExampleFile().data(), workedExampleFile().size()),
              CELLFILE_OK);
    EXPECT_EQ(file.cellCount, 4);
    EXPECT_EQ(file.maxWidth, 6);
    EXPECT_EQ(file.maxHeight, 5);

    struct Box {
        std::int32_t minx, miny, width, height, rowBytes;
        std::size_t offset;
    };
    // Offsets follow from the sizes: a record is 4 box bytes plus height times rowBytes, with four
    // pixels to a byte. Record 0 starts after the 4-byte header and takes 4 + 3 * 2 = 10 bytes, so
    // record 1 is at 14; then 14 + 4 + 2 = 20, 20 + 4 + 1 = 25, and record 3 ends at 25 + 4 + 10 =
    // 39, the size of the file.
    const Box expected[] = {
        {1, 1, 5, 3, 2, 4}, {3, 0, 1, 2, 1, 14}, {2, 2, 4, 1, 1, 20}, {0, 0, 6, 5, 2, 25}};
    CellRecord record;
    std::int32_t n = 0;
    // n goes up together with each step to the next record, so after the loop it holds the number
    // of records visited.
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record), ++n) {
        // This stops the test before expected[n] is read past its four entries, should the walk
        // fail to end.
        ASSERT_LT(n, 4);
        const Box& box = expected[n];
        EXPECT_EQ(record.index, n);
        EXPECT_EQ(record.minx, box.minx);
        EXPECT_EQ(record.miny, box.miny);
        EXPECT_EQ(record.width, box.width);
        EXPECT_EQ(record.height, box.height);
        EXPECT_EQ(record.rowBytes, box.rowBytes);
        EXPECT_EQ(record.offset, box.offset);
        // The addresses are compared, not the pixels: rows must point into the opened buffer, just
        // behind the 4 box bytes. That needs workedExampleFile() to hand out the same vector at
        // each call.
        EXPECT_EQ(record.rows, workedExampleFile().data() + box.offset + 4);
    }
    EXPECT_EQ(n, 4);
    // The last record stays where it was once the walk has ended.
    EXPECT_EQ(record.index, 3);
}

TEST(CellFileReader, GivesThePixelCodesOfABoxAndMinusOneOutsideIt) {
    CellFile file;
    ASSERT_EQ(cellFileOpen(&file, workedExampleFile().data(), workedExampleFile().size()),
              CELLFILE_OK);
    CellRecord cell0;
    ASSERT_TRUE(cellFileFirstRecord(&file, &cell0));
    // Cell 0 as the preview shows it, padding positions cut off:
    // 32103 / 2XX12 / 10001, with X coded 0.
    const char* rows[] = {"32103", "20012", "10001"};
    // Row 0 is 5 pixels wide and so takes 2 bytes, which have room for 8. Positions 5 to 7 are
    // padding: they exist in the file but must read as -1, like coordinates that are negative or
    // far outside.
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(cellRecordPixel(&cell0, x, y), rows[y][x] - '0') << x << ", " << y;
    // Padding positions and anything else outside the box.
    for (auto [x, y] : {std::pair{5, 0}, {7, 2}, {-1, 0}, {0, -1}, {0, 3}, {1000, 1000}})
        EXPECT_EQ(cellRecordPixel(&cell0, x, y), -1) << x << ", " << y;
}

TEST(CellFileReader, FindsRecordsByIndexAndByOffsetTable) {
    CellFile file;
    ASSERT_EQ(cellFileOpen(&file, workedExampleFile().data(), workedExampleFile().size()),
              CELLFILE_OK);
    std::uint32_t offsets[8] = {};
    EXPECT_EQ(cellFileRecordOffsets(&file, offsets, 8), 4);
    EXPECT_EQ(offsets[0], 4u);
    EXPECT_EQ(offsets[1], 14u);
    EXPECT_EQ(offsets[2], 20u);
    EXPECT_EQ(offsets[3], 25u);
    // With room for fewer offsets than there are cells, the result is the number stored, 2, and
    // not the cell count of 4.
    std::uint32_t two[2] = {};
    EXPECT_EQ(cellFileRecordOffsets(&file, two, 2), 2);

    CellRecord byIndex;
    CellRecord byOffset;
    ASSERT_TRUE(cellFileRecordAt(&file, 2, &byIndex));
    // The offset alone does not tell which cell a record belongs to, so the caller passes the
    // index along with it.
    ASSERT_TRUE(cellFileRecordAtOffset(&file, 2, offsets[2], &byOffset));
    EXPECT_EQ(byIndex.offset, 20u);
    EXPECT_EQ(byOffset.minx, 2);
    EXPECT_EQ(cellRecordPixel(&byOffset, 3, 0), 3);

    // Starts as a copy of record 2, so the offset of 20 checked at the end shows that the failed
    // lookups did not overwrite it. They cover an index one past the last, a negative one, and
    // index 5 with an offset that is itself valid. Offset 36 leaves 3 of the 39 bytes, too few for
    // a box.
    CellRecord untouched = byIndex;
    EXPECT_FALSE(cellFileRecordAt(&file, 4, &untouched));
    EXPECT_FALSE(cellFileRecordAt(&file, -1, &untouched));
    EXPECT_FALSE(cellFileRecordAtOffset(&file, 5, offsets[1], &untouched));
    // An offset in the middle of a record reads as garbage that fails the
    // checks, or past the end of the file.
    EXPECT_FALSE(cellFileRecordAtOffset(&file, 0, 36, &untouched));
    EXPECT_FALSE(cellFileRecordAtOffset(&file, 0, 10000, &untouched));
    EXPECT_EQ(untouched.offset, 20u);
}

TEST(CellFileReader, ReadsEmptyRecordsAndFilesWithoutCells) {
    // The header announces 2 cells of at most 8 x 3. Record 0 is the empty 00 00 00 00, and record
    // 1 is a box of 2 x 1 at (1, 1) with the single row byte 0x60.
    const Bytes file13 = {0x02, 0x02, 0x08, 0x03, 0x00, 0x00, 0x00,
                          0x00, 0x01, 0x01, 0x02, 0x01, 0x60};
    CellFile file;
    ASSERT_EQ(cellFileOpen(&file, file13.data(), file13.size()), CELLFILE_OK);
    CellRecord record;
    ASSERT_TRUE(cellFileFirstRecord(&file, &record));
    EXPECT_TRUE(cellRecordIsEmpty(&record));
    // An empty record has no packed rows, so it is just its 4 box bytes long and the next record
    // starts right behind them.
    EXPECT_EQ(record.size, 4u);
    EXPECT_EQ(cellRecordPixel(&record, 0, 0), -1);
    ASSERT_TRUE(cellFileNextRecord(&file, &record));
    EXPECT_FALSE(cellRecordIsEmpty(&record));
    // Pixels are 2 bits each, the leftmost in the highest bits: 0x60 is 01 10 00 00, which gives
    // 1, then 2, then two padding positions.
    EXPECT_EQ(cellRecordPixel(&record, 0, 0), 1);
    EXPECT_EQ(cellRecordPixel(&record, 1, 0), 2);
    EXPECT_FALSE(cellFileNextRecord(&file, &record));

    // A count of 0 is a valid file even with a maxHeight of 7: opening succeeds, and the walk
    // simply has no first record.
    const Bytes headerOnly = {0x02, 0x00, 0x00, 0x07};
    ASSERT_EQ(cellFileOpen(&file, headerOnly.data(), headerOnly.size()), CELLFILE_OK);
    EXPECT_EQ(file.maxHeight, 7);
    EXPECT_FALSE(cellFileFirstRecord(&file, &record));
}

TEST(CellFileReader, AcceptsBoxesThatReachTheEdgeOfTheCell) {
    // minx + width == maxWidth and miny + height == maxHeight, 255 each.
    Bytes file = {0x02, 0x01, 0xFF, 0xFF, 0xFE, 0xFE, 0x01, 0x01, 0xC0};
    CellFile opened;
    EXPECT_EQ(cellFileOpen(&opened, file.data(), file.size()), CELLFILE_OK);
    Bytes full = {0x02, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF};
    // The largest box there is: 255 pixels need 64 bytes a row, the last with one padding
    // position, so 64 * 255 = 16320 bytes follow the box. 0xAA is 10 10 10 10, so each pixel reads
    // as 2.
    full.resize(full.size() + 64 * 255, 0xAA);
    ASSERT_EQ(cellFileOpen(&opened, full.data(), full.size()), CELLFILE_OK);
    CellRecord record;
    ASSERT_TRUE(cellFileFirstRecord(&opened, &record));
    EXPECT_EQ(record.rowBytes, 64);
    EXPECT_EQ(cellRecordPixel(&record, 254, 254), 2);
}

// One file the reader must refuse, with everything it has to report. record is the index of the
// record at fault, or -1 where the error concerns the file as a whole, such as a bad header or
// trailing bytes.
struct MalformedCase {
    const char* name;
    Bytes bytes;
    CellFileError error;
    std::int32_t record;
    const char* message;
};

// Cases that break two rules also fix the order of the checks: in the F8 FD record the height is
// too large as well (3 + 253 against 3), yet the width is what gets reported. The file cut to 30
// bytes ends one byte into the rows of record 3, whose box fills bytes 25 to 28. The list is a
// function-local static, so it is built once, on first use.
const std::vector<MalformedCase>& malformedCases() {
    static const std::vector<MalformedCase> cases = {
        {"empty buffer",
         {},
         CELLFILE_TOO_SHORT,
         -1,
         "the file is 0 bytes long, shorter than the 4-byte header"},
        {"three bytes",
         {0x02, 0x00, 0x00},
         CELLFILE_TOO_SHORT,
         -1,
         "the file is 3 bytes long, shorter than the 4-byte header"},
        {"format byte 1",
         {0x01, 0x00, 0x00, 0x00},
         CELLFILE_BAD_FORMAT,
         -1,
         "the format byte is 1, not 2"},
        {"format byte 255",
         concat({0xFF}, Bytes(workedExampleFile().begin() + 1, workedExampleFile().end())),
         CELLFILE_BAD_FORMAT, -1, "the format byte is 255, not 2"},
        {"fewer records than the count",
         {0x02, 0x03, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00},
         CELLFILE_MISSING_RECORD,
         1,
         "record 1 is missing: the file ends after 1 of 3 records"},
        {"no records at all",
         {0x02, 0x01, 0x04, 0x04},
         CELLFILE_MISSING_RECORD,
         0,
         "record 0 is missing: the file ends after 0 of 1 record"},
        {"file ends in box bytes",
         {0x02, 0x01, 0x04, 0x04, 0x00, 0x00, 0x00},
         CELLFILE_CUT_BOX,
         0,
         "record 0 is cut short: the file ends inside its 4 box bytes"},
        {"width 0 with a height",
         {0x02, 0x01, 0x04, 0x04, 0x00, 0x00, 0x00, 0x02},
         CELLFILE_ZERO_WIDTH,
         0,
         "record 0 has width 0 but height 2 (an empty record is 00 00 00 00)"},
        {"height 0 with a width",
         {0x02, 0x01, 0x04, 0x04, 0x00, 0x00, 0x03, 0x00},
         CELLFILE_ZERO_HEIGHT,
         0,
         "record 0 has height 0 but width 3 (an empty record is 00 00 00 00)"},
        {"empty record with an offset",
         {0x02, 0x01, 0x04, 0x04, 0x01, 0x02, 0x00, 0x00},
         CELLFILE_BAD_EMPTY,
         0,
         "record 0 has width and height 0 but minx 1 and miny 2 (an empty record is 00 00 00 00)"},
        {"old-style empty record F8 FD",
         {0x02, 0x01, 0x08, 0x03, 0x08, 0x03, 0xF8, 0xFD},
         CELLFILE_TOO_WIDE,
         0,
         "record 0 is wider than the cells: minx 8 + width 248 is more than maxWidth 8"},
        {"box one column too wide",
         {0x02, 0x01, 0x04, 0x04, 0x01, 0x00, 0x04, 0x01, 0x00, 0x00},
         CELLFILE_TOO_WIDE,
         0,
         "record 0 is wider than the cells: minx 1 + width 4 is more than maxWidth 4"},
        {"box one row too tall",
         {0x02, 0x02, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x00, 0x00},
         CELLFILE_TOO_TALL,
         1,
         "record 1 is taller than the cells: miny 2 + height 3 is more than maxHeight 4"},
        {"a box in a file whose cells have no width",
         {0x02, 0x01, 0x00, 0x04, 0x00, 0x00, 0x01, 0x01, 0x00},
         CELLFILE_TOO_WIDE,
         0,
         "record 0 is wider than the cells: minx 0 + width 1 is more than maxWidth 0"},
        {"last record cut short",
         Bytes(workedExampleFile().begin(), workedExampleFile().begin() + 30), CELLFILE_CUT_ROWS, 3,
         "record 3 runs past the end of the file: its 5 packed rows of 2 bytes need 10 bytes, 1 "
         "left"},
        {"packed rows missing entirely",
         {0x02, 0x01, 0x04, 0x04, 0x00, 0x00, 0x01, 0x01},
         CELLFILE_CUT_ROWS,
         0,
         "record 0 runs past the end of the file: its 1 packed row of 1 byte needs 1 byte, 0 left"},
        {"one byte after the last record", concat(workedExampleFile(), {0x00}),
         CELLFILE_TRAILING_BYTES, -1, "1 byte follows the last record"},
        {"a record more than the count",
         {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         CELLFILE_TRAILING_BYTES,
         -1,
         "4 bytes follow the last record"},
    };
    return cases;
}

TEST(CellFileReader, RefusesEachKindOfMalformedFileWithItsOwnCodeAndMessage) {
    // Collects the distinct codes met, so several cases for one code count once. The final
    // comparison leaves out CELLFILE_OK, which no malformed file gives; a new error code without a
    // case here makes it fail.
    std::set<CellFileError> seen;
    for (const MalformedCase& c : malformedCases()) {
        SCOPED_TRACE(c.name);
        CellFile file;
        EXPECT_EQ(cellFileOpen(&file, c.bytes.data(), c.bytes.size()), c.error);
        EXPECT_EQ(file.error, c.error);
        EXPECT_EQ(file.errorRecord, c.record);
        EXPECT_EQ(describe(file), c.message);
        CellRecord record;
        // After a refusal the CellFile can still be queried, but it offers no records and no
        // offsets.
        EXPECT_FALSE(cellFileFirstRecord(&file, &record));
        EXPECT_EQ(cellFileRecordOffsets(&file, nullptr, 0), 0);
        seen.insert(c.error);
    }
    // Every error code has a case above.
    EXPECT_EQ(seen.size(), std::size_t{CELLFILE_ERROR_COUNT - 1});
}

TEST(CellFileReader, GivesEveryErrorCodeItsOwnShortText) {
    std::set<std::string> texts;
    // Relies on the codes running without gaps from 0 up to CELLFILE_ERROR_COUNT. Two codes
    // sharing a text would leave the set smaller than the count.
    for (int code = 0; code < CELLFILE_ERROR_COUNT; ++code)
        texts.insert(cellFileErrorText(static_cast<CellFileError>(code)));
    EXPECT_EQ(texts.size(), std::size_t{CELLFILE_ERROR_COUNT});
    EXPECT_STREQ(cellFileErrorText(CELLFILE_CUT_ROWS), "record runs past the end of the file");
}

TEST(CellFileReader, CutsTheDescriptionToTheBufferAndReportsItsFullLength) {
    CellFile file;
    const Bytes bad = {0x01, 0x00, 0x00, 0x00};
    cellFileOpen(&file, bad.data(), bad.size());
    const std::string full = "the format byte is 1, not 2";
    char small[8];
    // The result is the length of the whole message, 27, whatever fits. The 8-byte buffer gets the
    // first 7 characters, "the for", and the terminator.
    EXPECT_EQ(cellFileDescribeError(&file, small, sizeof small), full.size());
    EXPECT_EQ(std::string(small), full.substr(0, 7));
    // A null buffer of size 0 is allowed, so a caller can ask for the length first and then
    // provide that many bytes plus one.
    EXPECT_EQ(cellFileDescribeError(&file, nullptr, 0), full.size());
    // Filled with 'x' beforehand, so the check can tell a written terminator from a byte left
    // alone.
    char one[1] = {'x'};
    cellFileDescribeError(&file, one, 1);
    EXPECT_EQ(one[0], '\0');
}

TEST(CellFileReader, TreatsANullBufferAsEmpty) {
    CellFile file;
    // The size given with a null pointer is ignored and stored as 0, so nothing later reads 100
    // bytes that do not exist.
    EXPECT_EQ(cellFileOpen(&file, nullptr, 100), CELLFILE_TOO_SHORT);
    EXPECT_EQ(file.size, 0u);
}

}  // namespace
