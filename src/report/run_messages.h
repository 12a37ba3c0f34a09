// SPDX-License-Identifier: MIT
// The words of every failure and warning line of both runs but the sheet's
// warnings (report/sheet_warnings.h): each function answers the words
// without the tool's name, and printFailure and printToolWarning are the
// one place that puts the name before them ("cellpack: ...",
// "cellunpack: warning: ..."). The manual's table of messages
// (report/manual_entries.cpp) holds the shape of every line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/stream_path.h"
#include "encode/outputs.h"
#include "report/console.h"

namespace cellpack {

enum class Tool { Cellpack, Cellunpack };

// "cellpack", "cellunpack".
std::string_view toolName(Tool tool);

// "TOOL: WORDS" on `errors`.
void printFailure(Console& errors, Tool tool, std::string_view words);

// "TOOL: warning: WORDS" on `errors`.
void printToolWarning(Console& errors, Tool tool, std::string_view words);

// Usage: "Try 'TOOL --help' for more information."
std::string tryHelp(Tool tool);

// Memory ran out: written as it stands, as nothing may be allocated then.
inline constexpr std::string_view kOutOfMemory = "out of memory";

// A printout (--help, --version, cellunpack's listing) that did not arrive.
std::string cannotWriteStandardOutput();

// The file the tool reads, as its command line names it: SHEET, PACKED.
std::string_view inputRoleName(Tool tool);

// "SHEET 'a.bmp' and OUT 'a.bmp' are the same file; packing would
// overwrite the sheet": the tool's output over its input.
std::string outputIsInput(Tool tool, const StreamPath& input, const OutputFile& output);

// "--header 'c.h' and OUT 'c.h' are the same file": two paths given
// as they were typed.
std::string sameFile(std::string_view laterRole, const StreamPath& later,
                     std::string_view earlierRole, const StreamPath& earlier);

// "not writing the packed file to a terminal: ...".
std::string notToTerminal(OutputContent content);

// "'a.png' is a PNG image, not a packed cell file, so cellpack does not
// replace it", `withArticle` being the format's name with its article.
std::string imageNotReplaced(const OutputFile& output, std::string_view whatItIs);

// The picture of --annotate over an image that cellpack did not draw.
std::string drawingNotReplaced(const OutputFile& picture, std::string_view withArticle);

// cellunpack's SHEET over a file that is no sheet: `withArticle` is empty
// when no format was recognised; `sheetFormats` names those it writes
// ("BMP or PNG").
std::string nonSheetNotReplaced(const OutputFile& sheet, std::string_view whatItIs,
                                std::string_view sheetFormats);

// cellpack's run.
std::string cannotReadNamesFile(const std::string& path, std::string_view reason);
std::string namesFileTooLarge();
std::string cannotReadMetricsFile(const std::string& path, std::string_view reason);
std::string cannotLoadSheet(const StreamPath& sheet, std::string_view reason);
std::string cannotDraw(const StreamPath& picture, std::string_view reason);
std::string cannotPack(const StreamPath& sheet, std::string_view refusal);
// --strict with warnings given; `output` is nullptr when OUT was left out.
std::string strictRefusal(const StreamPath* output);

// cellunpack's run.
std::string withoutPngSupport(const std::string& sheetPath);
std::string columnsNotANumber(const std::string& columnsText);
std::string cannotReadPacked(const StreamPath& packed, std::string_view reason);
std::string imageNotPacked(const StreamPath& packed, std::string_view withArticle);
// `reason` says what is wrong with its bytes.
std::string notPacked(const StreamPath& packed, std::string_view reason);
std::string packedTooLarge(std::int32_t largest);
// COLUMNS that does not divide the cell count of a packed file, or of a
// blank sheet, for which `fitting` names the counts that would fit.
std::string columnsDoNotDivide(std::int32_t columns, std::int32_t cells, const StreamPath& packed);
std::string blankColumnsDoNotDivide(std::int32_t columns, std::int32_t cells,
                                    std::int32_t largestBlank);
std::string cannotWriteSheet(const StreamPath& sheet, std::string_view reason);
// Warnings: what the rebuilt sheet cannot keep.
std::string maxSizeDropped(const StreamPath& packed, std::int32_t maxWidth, std::int32_t maxHeight);
std::string paddingCodesDropped(const StreamPath& packed, std::int32_t records,
                                std::int32_t firstRecord);

}  // namespace cellpack
