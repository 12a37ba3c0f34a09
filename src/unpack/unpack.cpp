#include "unpack/unpack.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "image/bitmap.h"
#include "image/load_sheet.h"
#include "layout/layout.h"
#include "output/file_output.h"
#include "platform/file_probe.h"
#if CELLPACK_HAS_PNG
#include "png/png_encoder.h"
#endif
#include "run/run.h"
#include "unpack/bmp_canvas.h"

namespace cellpack {
namespace {

// The default key, top of the key column first: separator, codes 3 to 0.
const KeyColours kDefaultKey;

// Row 0 and column 0 pixels that are not marks need a colour other than the
// separator's; code 0's white is as good as any (they belong to no cell).
constexpr COLORREF kMarkGap = 0x00FFFFFF;

COLORREF colourOfCode(int code) {
    switch (code) {
        case 3:
            return kDefaultKey.code3;
        case 2:
            return kDefaultKey.code2;
        case 1:
            return kDefaultKey.code1;
        default:
            return kDefaultKey.code0;
    }
}

void printPreviewRows(const CellRecord& record, Console& report) {
    for (std::int32_t r = 0; r < record.height; ++r) {
        const std::uint8_t* row =
            record.rows + static_cast<std::size_t>(r) * static_cast<std::size_t>(record.rowBytes);
        for (std::int32_t b = 0; b < record.rowBytes; ++b) {
            for (int k = 0; k < 4; ++k)
                report.put(static_cast<char>('0' + ((row[b] >> (6 - 2 * k)) & 3)));
        }
        report.endLine();
    }
}

// Reads the whole stream, refusing at once anything longer than the largest
// packed cell file so a huge input is never held in memory.
std::string readPackedStream(std::FILE* file, std::vector<std::uint8_t>& bytes, bool& tooLarge) {
    bytes.resize(CELLFILE_MAX_SIZE + 1);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    if (std::ferror(file)) return std::strerror(errno);
    tooLarge = got > CELLFILE_MAX_SIZE;
    bytes.resize(got);
    return {};
}

// PACKED, or standard input for "-".
std::string readPackedFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                           bool& tooLarge) {
    if (path == "-") return readPackedStream(platform::binaryStandardInput(), bytes, tooLarge);
    std::string openError;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        platform::openForReading(path.c_str(), openError), std::fclose);
    if (!file) return openError;
    return readPackedStream(file.get(), bytes, tooLarge);
}

// COLUMNS: a plain decimal number of at most nine digits, at least 1.
bool parseColumns(const char* text, std::int32_t& columns) {
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > 9) return false;
    std::int32_t value = 0;
    for (std::size_t k = 0; k < length; ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        value = value * 10 + (text[k] - '0');
    }
    columns = value;
    return value >= 1;
}

int usageError(Console& errors) {
    errors.line(kUnpackUsage);
    return kExitUsage;
}

}  // namespace

std::int32_t defaultColumns(std::int32_t cellCount) {
    for (std::int32_t d = 1; d <= cellCount; ++d)
        if (cellCount % d == 0 && d * d >= cellCount) return d;
    return 1;
}

SheetPlan planSheet(const CellFile& file, std::int32_t columns) {
    SheetPlan plan;
    plan.cellWidth = file.maxWidth;
    plan.cellHeight = file.maxHeight;
    if (file.cellCount > 0) {
        if (columns < 1 || file.cellCount % columns != 0) columns = defaultColumns(file.cellCount);
        plan.columns = columns;
        plan.rows = file.cellCount / columns;
    } else if (file.maxHeight == 0 || file.maxWidth > 0) {
        // One cell column and no cell row: row 0 marks x = 0 and x =
        // maxWidth + 1 (the key column), and (0, 0) is column 0's only mark.
        plan.columns = 1;
        plan.rows = 0;
        plan.cellHeight = 0;
        plan.dropsMaxHeight = file.maxHeight > 0;
    } else {
        // No cell column and one cell row maxHeight high. Row 0's only mark
        // is the key pixel, so (0, 0) must not be one and the row marks in
        // column 0 start at y = 1; the key column is then x = 1.
        plan.columns = 0;
        plan.rows = 1;
        plan.originX = 1;
        plan.originY = 1;
    }
    // At most 255 cell columns of 255 pixels and their marks: 65281 pixels,
    // within the 65535 a side that a sheet may have; the same for rows.
    plan.width = plan.originX + plan.columns * (plan.cellWidth + 1) + 1;
    plan.height = std::max(plan.originY + plan.rows * (plan.cellHeight + 1) + 1, 5);
    return plan;
}

namespace {

// The same drawing into a BMP or into palette indexes for a PNG.
template <class Canvas>
void drawInto(Canvas& canvas, const CellFile& file, const SheetPlan& plan) {
    canvas.fill(kDefaultKey.separator);

    // Row 0 and column 0: marks in the separator colour, a gap colour between.
    for (std::int32_t x = 0; x < plan.width; ++x) canvas.set(x, 0, kMarkGap);
    for (std::int32_t y = 0; y < plan.height; ++y) canvas.set(0, y, kMarkGap);
    for (std::int32_t k = 0; k <= plan.columns; ++k)
        canvas.set(plan.originX + k * (plan.cellWidth + 1), 0, kDefaultKey.separator);
    for (std::int32_t k = 0; k <= plan.rows; ++k)
        canvas.set(0, plan.originY + k * (plan.cellHeight + 1), kDefaultKey.separator);

    // The key column, which is also the last column mark.
    const std::int32_t keyX = plan.width - 1;
    canvas.set(keyX, 1, kDefaultKey.code3);
    canvas.set(keyX, 2, kDefaultKey.code2);
    canvas.set(keyX, 3, kDefaultKey.code1);
    canvas.set(keyX, 4, kDefaultKey.code0);

    CellRecord record;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record)) {
        const std::int32_t i = record.index / plan.columns;
        const std::int32_t j = record.index % plan.columns;
        const std::int32_t left = plan.originX + j * (plan.cellWidth + 1) + 1 + record.minx;
        const std::int32_t top = plan.originY + i * (plan.cellHeight + 1) + 1 + record.miny;
        for (std::int32_t y = 0; y < record.height; ++y)
            for (std::int32_t x = 0; x < record.width; ++x)
                canvas.set(left + x, top + y, colourOfCode(cellRecordPixel(&record, x, y)));
    }
}

#if CELLPACK_HAS_PNG
// A sheet as indexes into the five default colours, for an 8-bit palette PNG.
class IndexCanvas {
public:
    IndexCanvas(std::int32_t width, std::int32_t height) {
        image_.width = width;
        image_.height = height;
        image_.palette = {kDefaultKey.separator, kDefaultKey.code3, kDefaultKey.code2,
                          kDefaultKey.code1, kDefaultKey.code0};
        image_.indexes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }

    void set(std::int32_t x, std::int32_t y, COLORREF colour) {
        image_.indexes[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                       static_cast<std::size_t>(x)] = indexOf(colour);
    }

    void fill(COLORREF colour) {
        std::fill(image_.indexes.begin(), image_.indexes.end(), indexOf(colour));
    }

    const PaletteImage& image() const { return image_; }

private:
    std::uint8_t indexOf(COLORREF colour) const {
        const auto at = std::find(image_.palette.begin(), image_.palette.end(), colour);
        return static_cast<std::uint8_t>(at - image_.palette.begin());
    }

    PaletteImage image_;
};
#endif

}  // namespace

std::vector<std::uint8_t> drawSheet(const CellFile& file, const SheetPlan& plan) {
    BmpCanvas canvas(plan.width, plan.height);
    drawInto(canvas, file, plan);
    return canvas.take();
}

std::string drawSheetPng(const CellFile& file, const SheetPlan& plan,
                         std::vector<std::uint8_t>& png) {
#if CELLPACK_HAS_PNG
    IndexCanvas canvas(plan.width, plan.height);
    drawInto(canvas, file, plan);
    return encodePalettePng(canvas.image(), png);
#else
    (void)file;
    (void)plan;
    (void)png;
    return "this cellunpack was built without PNG support";
#endif
}

bool namesPng(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length < 4) return false;
    const char* end = path + length - 4;
    return end[0] == '.' && std::tolower(static_cast<unsigned char>(end[1])) == 'p' &&
           std::tolower(static_cast<unsigned char>(end[2])) == 'n' &&
           std::tolower(static_cast<unsigned char>(end[3])) == 'g';
}

void printCellBlocks(const CellFile& file, Console& report) {
    CellRecord record;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record)) {
        report.put("Cell #").put(record.index).put(":").endLine();
        if (cellRecordIsEmpty(&record)) {
            // What trimming an empty cell of the full interior leaves.
            report.put("minx=").put(file.maxWidth).endLine();
            report.put("miny=").put(file.maxHeight).endLine();
            report.put("maxx=").put(std::int32_t{-1}).endLine();
            report.put("maxy=").put(std::int32_t{-1}).endLine();
            continue;
        }
        report.put("minx=").put(record.minx).endLine();
        report.put("miny=").put(record.miny).endLine();
        report.put("maxx=").put(record.minx + record.width - 1).endLine();
        report.put("maxy=").put(record.miny + record.height - 1).endLine();
        printPreviewRows(record, report);
    }
}

bool hasPaddingCodes(const CellRecord& record) {
    const std::int32_t used = record.width % 4;
    if (cellRecordIsEmpty(&record) || used == 0) return false;
    const unsigned paddingBits = (1u << (2 * (4 - used))) - 1;  // the low bits of the last byte
    for (std::int32_t r = 0; r < record.height; ++r) {
        const std::size_t last =
            static_cast<std::size_t>(r + 1) * static_cast<std::size_t>(record.rowBytes) - 1;
        if ((record.rows[last] & paddingBits) != 0) return true;
    }
    return false;
}

namespace {

// PACKED as messages name it: 'path' in quotes, or (standard input) for
// "-", so that it cannot be taken for a file named "-".
void putPackedName(Console& errors, const std::string& packedPath) {
    if (packedPath == "-") {
        errors.put("(standard input)");
    } else {
        errors.put('\'').put(packedPath).put('\'');
    }
}

// Unpacking a file onto itself would replace the packed data with a sheet.
bool refuseSameFile(const UnpackOptions& options, Console& errors) {
    const platform::FileIdentity packed = options.packedPath == "-"
                                              ? platform::identifyStandardStream(0)
                                              : platform::identifyPath(options.packedPath.c_str());
    const platform::FileIdentity sheet = options.sheetPath == "-"
                                             ? platform::identifyStandardStream(1)
                                             : platform::identifyPath(options.sheetPath.c_str());
    if (!platform::sameFile(packed, sheet)) return false;
    errors.put("cellunpack: PACKED ");
    putPackedName(errors, options.packedPath);
    errors.put(" and SHEET ");
    if (options.sheetPath == "-") {
        errors.put("(standard output)");
    } else {
        errors.put('\'').put(options.sheetPath).put('\'');
    }
    errors.put(" are the same file; unpacking would overwrite the packed file").endLine();
    return true;
}

// Reads and validates PACKED into `bytes` and `file`; answers the exit
// status of a failure, or -1 when the file is good.
int openPackedFile(const std::string& packedPath, std::vector<std::uint8_t>& bytes, CellFile& file,
                   Console& errors) {
    bool tooLarge = false;
    if (std::string error = readPackedFile(packedPath, bytes, tooLarge); !error.empty()) {
        errors.put("cellunpack: cannot read ");
        putPackedName(errors, packedPath);
        errors.put(": ").put(error).endLine();
        return kExitFailure;
    }
    if (!tooLarge && cellFileOpen(&file, bytes.data(), bytes.size()) == CELLFILE_OK) return -1;
    errors.put("cellunpack: ");
    putPackedName(errors, packedPath);
    errors.put(" is not a packed cell file: ");
    if (tooLarge) {
        errors.put("it is longer than ").put(std::int32_t{CELLFILE_MAX_SIZE});
        errors.put(" bytes, the most a packed cell file can hold");
    } else {
        char reason[256];
        cellFileDescribeError(&file, reason, sizeof reason);
        errors.put(reason);
    }
    errors.endLine();
    return kExitFailure;
}

// The packed cell file of an empty sheet: the header and one empty record
// per cell. The blank sheet is drawn from it like any unpacked file.
std::vector<std::uint8_t> blankPackedFile(const UnpackOptions& options) {
    std::vector<std::uint8_t> bytes(4 + 4 * static_cast<std::size_t>(options.count), 0);
    bytes[0] = 2;
    bytes[1] = static_cast<std::uint8_t>(options.count);
    bytes[2] = static_cast<std::uint8_t>(options.width);
    bytes[3] = static_cast<std::uint8_t>(options.height);
    return bytes;
}

void warnAboutLosses(const CellFile& file, const SheetPlan& plan, const std::string& packedPath,
                     Console& errors) {
    if (plan.dropsMaxHeight) {
        errors.put("cellunpack: warning: ");
        putPackedName(errors, packedPath);
        errors.put(" has no cells but maxWidth ");
        errors.put(file.maxWidth).put(" and maxHeight ").put(file.maxHeight);
        errors.put("; a sheet without cells has no cell column or no cell row, so the ");
        errors.put("rebuilt sheet keeps maxWidth and packs with maxHeight 0").endLine();
    }
    std::int32_t paddedRecords = 0;
    std::int32_t firstPadded = -1;
    CellRecord record;
    for (int more = cellFileFirstRecord(&file, &record); more;
         more = cellFileNextRecord(&file, &record)) {
        if (!hasPaddingCodes(record)) continue;
        if (paddedRecords++ == 0) firstPadded = record.index;
    }
    if (paddedRecords > 0) {
        errors.put("cellunpack: warning: ").put(paddedRecords);
        errors.put(paddedRecords == 1 ? " record" : " records").put(" of ");
        putPackedName(errors, packedPath);
        errors.put(" (the first is record ").put(firstPadded);
        errors.put(paddedRecords == 1 ? ") holds" : ") hold");
        errors.put(" codes other than 0 in padding positions; the rebuilt sheet will ");
        errors.put("pack with code 0 in the padding").endLine();
    }
}

// The one place where the sheet is drawn and leaves the run, for unpacked
// and blank sheets alike: a PNG when its name ends in .png, else a BMP.
int writeSheet(const std::string& sheetPath, const CellFile& file, const SheetPlan& plan,
               Console& errors) {
    std::vector<std::uint8_t> sheet;
    if (namesPng(sheetPath.c_str())) {
        if (std::string error = drawSheetPng(file, plan, sheet); !error.empty()) {
            errors.put("cellunpack: cannot write '").put(sheetPath).put("': ").put(error).endLine();
            return kExitFailure;
        }
    } else {
        sheet = drawSheet(file, plan);
    }
    if (sheetPath == "-") {
        if (std::string error = writeToStandardOutput(sheet); !error.empty()) {
            errors.put("cellunpack: cannot write the sheet to standard output: ").put(error);
            errors.endLine();
            return kExitFailure;
        }
        return kExitSuccess;
    }
    if (std::string error = replaceFileContent(sheetPath.c_str(), sheet); !error.empty()) {
        errors.put("cellunpack: cannot write '").put(sheetPath).put("': ").put(error).endLine();
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

int runCellunpack(const UnpackOptions& options, Console& report, Console& errors) {
    if (namesPng(options.sheetPath.c_str()) && !pngBuiltIn()) {
        errors.put("cellunpack: cannot write '").put(options.sheetPath);
        errors.put("': this cellunpack was built without PNG support (name the sheet .bmp)");
        errors.endLine();
        return usageError(errors);
    }
    std::int32_t columns = 0;
    if (options.hasColumns && !parseColumns(options.columnsText.c_str(), columns)) {
        errors.put("cellunpack: COLUMNS must be a whole number of 1 or more, not '")
            .put(options.columnsText)
            .put("'")
            .endLine();
        return usageError(errors);
    }
    if (!options.blank && refuseSameFile(options, errors)) return kExitFailure;

    std::vector<std::uint8_t> bytes;
    CellFile file;
    if (options.blank) {
        bytes = blankPackedFile(options);
        cellFileOpen(&file, bytes.data(), bytes.size());
    } else if (const int status = openPackedFile(options.packedPath, bytes, file, errors);
               status >= 0) {
        return status;
    }

    if (file.cellCount == 0) {
        columns = 0;  // the header alone decides the grid
    } else if (!options.hasColumns) {
        columns = defaultColumns(file.cellCount);
    } else if (file.cellCount % columns != 0) {
        errors.put("cellunpack: COLUMNS ").put(columns).put(" does not divide the ");
        errors.put(file.cellCount).put(file.cellCount == 1 ? " cell" : " cells");
        if (options.blank) {
            errors.put(" of the blank sheet").endLine();
        } else {
            errors.put(" of ");
            putPackedName(errors, options.packedPath);
            errors.endLine();
        }
        return usageError(errors);
    }

    // With the sheet on standard output the listing must not mix into it.
    if (!options.quiet && !options.blank)
        printCellBlocks(file, options.sheetPath == "-" ? errors : report);

    const SheetPlan plan = planSheet(file, columns);
    if (!options.blank) warnAboutLosses(file, plan, options.packedPath, errors);
    return writeSheet(options.sheetPath, file, plan, errors);
}

int runCellunpack(const char* packedPath, const char* sheetPath, const char* columnsText,
                  Console& report, Console& errors) {
    UnpackOptions options;
    options.packedPath = packedPath;
    options.sheetPath = sheetPath;
    options.hasColumns = columnsText != nullptr;
    if (options.hasColumns) options.columnsText = columnsText;
    return runCellunpack(options, report, errors);
}

}  // namespace cellpack
