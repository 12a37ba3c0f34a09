// SPDX-License-Identifier: MIT
// libFuzzer target for the packed cell file reader: any bytes must either
// be refused with a describable error or give records whose every lookup
// stays inside the buffer and agrees with the walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cellpack/cellfile.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkRecord(const CellFile& file, const CellRecord& record) {
    check(record.offset + record.size <= file.size);
    if (cellRecordIsEmpty(&record)) {
        check(record.width == 0 && record.height == 0 && record.size == CELLFILE_BOX_SIZE);
        check(cellRecordPixel(&record, 0, 0) == -1);
        return;
    }
    check(record.minx + record.width <= file.maxWidth);
    check(record.miny + record.height <= file.maxHeight);
    check(record.rows >= file.data &&
          record.rows + record.rowBytes * record.height <= file.data + file.size);
    // Every position of the box plus a ring around it, which must answer -1.
    for (std::int32_t y = -1; y <= record.height; ++y) {
        for (std::int32_t x = -1; x <= record.width; ++x) {
            const int code = cellRecordPixel(&record, x, y);
            const bool inside = x >= 0 && y >= 0 && x < record.width && y < record.height;
            check(inside ? code >= 0 && code <= 3 : code == -1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CellFile file;
    const CellFileError error = cellFileOpen(&file, data, size);
    check(error == file.error);

    // The description must fit any buffer and agree on its length.
    char full[512];
    char tiny[7];
    const std::size_t length = cellFileDescribeError(&file, full, sizeof full);
    check(length < sizeof full && std::strlen(full) == length);
    check(cellFileDescribeError(&file, tiny, sizeof tiny) == length);
    check(std::strlen(tiny) == (length < sizeof tiny ? length : sizeof tiny - 1));
    check(cellFileDescribeError(&file, nullptr, 0) == length);

    CellRecord record;
    if (error != CELLFILE_OK) {
        check(!cellFileFirstRecord(&file, &record));
        return 0;
    }
    check(size <= CELLFILE_MAX_SIZE);

    std::uint32_t offsets[256];
    const std::int32_t count = cellFileRecordOffsets(&file, offsets, 256);
    check(count == file.cellCount);
    std::int32_t walked = 0;
    std::size_t end = CELLFILE_HEADER_SIZE;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record)) {
        check(record.index == walked && record.offset == end && offsets[walked] == end);
        checkRecord(file, record);
        CellRecord again;
        check(cellFileRecordAtOffset(&file, walked, offsets[walked], &again));
        check(std::memcmp(&again, &record, sizeof record) == 0);
        end += record.size;
        ++walked;
    }
    check(walked == file.cellCount && end == size);

    // Lookups by index and by a made-up offset never misbehave.
    if (size > 0) {
        CellRecord probe;
        const std::int32_t index = data[size - 1] % 257 - 1;
        if (cellFileRecordAt(&file, index, &probe)) checkRecord(file, probe);
        if (cellFileRecordAtOffset(&file, 0, data[0] * std::size_t{97} % (size + 8), &probe))
            checkRecord(file, probe);
    }
    return 0;
}
