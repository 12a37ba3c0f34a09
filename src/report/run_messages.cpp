// SPDX-License-Identifier: MIT
#include "report/run_messages.h"

#include "report/output_words.h"

namespace cellpack {
namespace {

// Only a count of exactly 1 takes the singular, so zero reads "0 cells".
std::string counted(std::int32_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// How the refusal to replace an image names what the run would have
// written there.
std::string expectedContent(OutputContent content) {
    // The refusal spells out "packed cell file", where contentName has the shorter "packed file";
    // the other contents keep their usual name.
    if (content == OutputContent::PackedFile) return "packed cell file";
    return std::string(contentName(content));
}

// For a blank sheet whose COUNT is not a multiple of COLUMNS: the counts
// nearest to it, below and above, that are, as far as --blank allows them.
std::string blankCountsThatFit(std::int32_t count, std::int32_t columns, std::int32_t largest) {
    // A count of 10 with 4 columns leaves 2 over, so below is 8 and above is 12, giving "; 8 or 12
    // cells fill 4 columns". The caller must pass columns other than 0, as the remainder is taken
    // by it. The sum is made in 64 bits because a count near the 32-bit limit could otherwise
    // overflow.
    const std::int64_t below = count - count % columns;
    const std::int64_t above = below + columns;
    std::string counts;
    // With more columns than cells the count below is 0, which is no sheet size, so only the one
    // above may be offered: 3 cells in 5 columns give "5 cells fill 5 columns".
    if (below >= 1) counts = std::to_string(below);
    if (above <= largest) counts += (counts.empty() ? "" : " or ") + std::to_string(above);
    const std::string columnsText = std::to_string(columns) + " columns";
    // Neither count fits when the columns exceed both the cells asked for and the largest blank
    // sheet, so the words state the whole range instead of a suggestion.
    if (counts.empty())
        return "; no blank sheet of 1 to " + std::to_string(largest) + " cells fills " +
               columnsText;
    return "; " + counts + " cells fill " + columnsText;
}

// The text ends in " of " so that each caller can add what holds the cells: a packed file or the
// blank sheet.
std::string columnsDoNotDivideThe(std::int32_t columns, std::int32_t cells) {
    return "COLUMNS " + std::to_string(columns) + " does not divide the " +
           counted(cells, "cell", "cells") + " of ";
}

}  // namespace

std::string_view toolName(Tool tool) {
    switch (tool) {
        case Tool::Cellpack:
            return "cellpack";
        case Tool::Cellunpack:
            return "cellunpack";
    }
    return {};
}

// The words go to the console piece by piece, without building a joined string first, which lets
// kOutOfMemory be passed here as it stands.
void printFailure(Console& errors, Tool tool, std::string_view words) {
    errors.put(toolName(tool)).put(": ").put(words).endLine();
}

void printToolWarning(Console& errors, Tool tool, std::string_view words) {
    errors.put(toolName(tool)).put(": warning: ").put(words).endLine();
}

std::string tryHelp(Tool tool) {
    return "Try '" + std::string(toolName(tool)) + " --help' for more information.";
}

std::string cannotWriteStandardOutput() {
    return "cannot write to standard output";
}

std::string_view inputRoleName(Tool tool) {
    return tool == Tool::Cellpack ? "SHEET" : "PACKED";
}

// The tool decides both the input's role name and the closing words, while the output's role name
// comes from its own field, so the same function serves every output of either tool.
std::string outputIsInput(Tool tool, const StreamPath& input, const OutputFile& output) {
    const std::string_view overwriting = tool == Tool::Cellpack
                                             ? "packing would overwrite the sheet"
                                             : "unpacking would overwrite the packed file";
    return std::string(inputRoleName(tool)) + " " + input.shown() + " and " +
           std::string(roleName(output.role)) + " " + output.path.shown() + " are the same file; " +
           std::string(overwriting);
}

// The roles come as words, not as OutputRole, so a caller can name any option or operand. The
// later path is named first.
std::string sameFile(std::string_view laterRole, const StreamPath& later,
                     std::string_view earlierRole, const StreamPath& earlier) {
    return std::string(laterRole) + " " + inQuotes(later.text()) + " and " +
           std::string(earlierRole) + " " + inQuotes(earlier.text()) + " are the same file";
}

std::string notToTerminal(OutputContent content) {
    return "not writing the " + std::string(contentName(content)) +
           " to a terminal: redirect standard output to a file or pipe it into a program";
}

// `whatItIs` stands right after "is" and must bring its own article and noun, such as "a PNG
// image"; the article before the expected content is added here.
std::string imageNotReplaced(const OutputFile& output, std::string_view whatItIs) {
    std::string words = output.path.shown() + " is " + std::string(whatItIs) + ", not a " +
                        expectedContent(output.content) + ", so cellpack does not replace it";
    // An image found at OUT suggests that the two operands were swapped. The other outputs are
    // named by an option, so the question would not help there.
    if (output.role == OutputRole::Out) words += " (are SHEET and OUT in the right order?)";
    return words;
}

// The word "image" is added here, so `withArticle` is only the format, such as "a PNG", unlike the
// full phrase that imageNotReplaced takes.
std::string drawingNotReplaced(const OutputFile& picture, std::string_view withArticle) {
    return picture.path.shown() + " is " + std::string(withArticle) +
           " image that cellpack did not draw, so cellpack does not replace it with the picture";
}

std::string nonSheetNotReplaced(const OutputFile& sheet, std::string_view whatItIs,
                                std::string_view sheetFormats) {
    // Without a recognised format the line reads "is not a BMP or PNG image"; with one it says
    // what the file is first, as in "is a packed cell file, not a BMP or PNG".
    const std::string what = whatItIs.empty()
                                 ? "not a " + std::string(sheetFormats) + " image"
                                 : std::string(whatItIs) + ", not a " + std::string(sheetFormats);
    return sheet.path.shown() + " is " + what +
           ", so cellunpack does not replace it with a sheet (are PACKED and SHEET in the right "
           "order?)";
}

std::string cannotReadNamesFile(const std::string& path, std::string_view reason) {
    return "cannot read --names file " + inQuotes(path) + ": " + std::string(reason);
}

std::string cannotReadMetricsFile(const std::string& path, std::string_view reason) {
    return "cannot read --metrics file " + inQuotes(path) + ": " + std::string(reason);
}

// Worded as a reason to follow the path in cannotReadNamesFile, so it names no file itself. The
// limit is fixed text here and must be kept in step with the check that enforces it.
std::string namesFileTooLarge() {
    return "the file is over 1 MiB, too large";
}

std::string cannotLoadSheet(const StreamPath& sheet, std::string_view reason) {
    return "cannot load sheet " + sheet.shown() + ": " + std::string(reason);
}

std::string cannotDraw(const StreamPath& picture, std::string_view reason) {
    return "cannot draw " + picture.shown() + ": " + std::string(reason);
}

std::string cannotPack(const StreamPath& sheet, std::string_view refusal) {
    return "cannot pack " + sheet.shown() + ": " + std::string(refusal);
}

// Without an output there is no path to name, so the reason stands alone; with one it follows "not
// writing" and the path.
std::string strictRefusal(const StreamPath* output) {
    const std::string why = "--strict makes every warning a failure";
    if (output == nullptr) return why;
    return "not writing " + output->shown() + ": " + why;
}

std::string withoutPngSupport(const std::string& sheetPath) {
    return "cannot write " + inQuotes(sheetPath) +
           ": this cellunpack was built without PNG support (name the sheet .bmp)";
}

// Takes the operand as text, since what was typed may not be a number at all.
std::string columnsNotANumber(const std::string& columnsText) {
    return "COLUMNS must be a whole number of 1 or more, not " + inQuotes(columnsText);
}

std::string cannotReadPacked(const StreamPath& packed, std::string_view reason) {
    return "cannot read " + packed.shown() + ": " + std::string(reason);
}

std::string imageNotPacked(const StreamPath& packed, std::string_view withArticle) {
    return packed.shown() + " is " + std::string(withArticle) +
           " image, not a packed cell file: to pack a sheet, run cellpack";
}

std::string notPacked(const StreamPath& packed, std::string_view reason) {
    return packed.shown() + " is not a packed cell file: " + std::string(reason);
}

// Starts with "it" so that it can follow the file's name as the reason in notPacked.
std::string packedTooLarge(std::int32_t largest) {
    return "it is longer than " + std::to_string(largest) +
           " bytes, the most a packed cell file can hold";
}

// For 4 columns and 10 cells: "COLUMNS 4 does not divide the 10 cells of", then the packed file.
std::string columnsDoNotDivide(std::int32_t columns, std::int32_t cells, const StreamPath& packed) {
    return columnsDoNotDivideThe(columns, cells) + packed.shown();
}

// Unlike a packed file, a blank sheet has a count the user can change, so the nearest counts that
// fit are added.
std::string blankColumnsDoNotDivide(std::int32_t columns, std::int32_t cells,
                                    std::int32_t largestBlank) {
    return columnsDoNotDivideThe(columns, cells) + "the blank sheet" +
           blankCountsThatFit(cells, columns, largestBlank);
}

std::string cannotWriteSheet(const StreamPath& sheet, std::string_view reason) {
    return "cannot write " + inQuotes(sheet.text()) + ": " + std::string(reason);
}

// The words state that there are no cells and that maxHeight is lost, but nothing here tests
// either, so the caller must have established both.
std::string maxSizeDropped(const StreamPath& packed, std::int32_t maxWidth,
                           std::int32_t maxHeight) {
    return packed.shown() + " has no cells but maxWidth " + std::to_string(maxWidth) +
           " and maxHeight " + std::to_string(maxHeight) +
           "; a sheet without cells has no cell column or no cell row, so the rebuilt sheet "
           "keeps maxWidth and packs with maxHeight 0";
}

// The noun and the verb both follow the count: one record gives "1 record of ... (the first is
// record 7) holds", three give "3 records of ... hold". A count of 0 would make no sense here, as
// a first record is always named.
std::string paddingCodesDropped(const StreamPath& packed, std::int32_t records,
                                std::int32_t firstRecord) {
    return counted(records, "record", "records") + " of " + packed.shown() +
           " (the first is record " + std::to_string(firstRecord) +
           (records == 1 ? ") holds" : ") hold") +
           " codes other than 0 in padding positions; the rebuilt sheet will pack with code 0 in "
           "the padding";
}

}  // namespace cellpack
