// SPDX-License-Identifier: MIT
#include "report/usage_messages.h"

#include "base/hex.h"
#include "base/stream_path.h"

namespace cellpack {

// Builds the texts for mistakes on the command lines of cellpack and cellunpack and returns them
// as strings; nothing here parses an argument or prints. The caller has already found the mistake,
// picks the function that fits it and passes in the offending text, which often goes through
// inQuotes so that it stands out from the sentence. The functions share no state and need no
// order. Most limits are written into the words as literals, so they have to change together with
// the checks they describe.
std::string unknownLongOption(std::string_view name, std::string_view meant) {
    std::string words = "unknown option " + inQuotes("--" + std::string(name));
    // An empty meant stands for no suggestion, and the sentence then ends after the unknown name.
    // Both names come without their dashes, which are added here.
    if (!meant.empty()) words += "; did you mean " + inQuotes("--" + std::string(meant)) + "?";
    return words;
}

std::string unknownShortOption(char name) {
    // The dash is made a std::string first so that + appends the character. On the bare literal, +
    // name would move a pointer instead of joining text.
    return "unknown option " + inQuotes(std::string("-") + name);
}

std::string longOptionTakesNoValue(std::string_view name) {
    return "option " + inQuotes("--" + std::string(name)) + " takes no value";
}

std::string longOptionNeedsValue(std::string_view name) {
    return "option " + inQuotes("--" + std::string(name)) + " needs a value";
}

std::string shortOptionNeedsValue(char name) {
    return "option " + inQuotes(std::string("-") + name) + " needs a value";
}

std::string annotateWithoutPng() {
    return "--annotate needs PNG support, and this cellpack was built without it";
}

std::string annotateNotPng(const std::string& path) {
    return "--annotate " + inQuotes(path) + " must name a .png file";
}

std::string packPathCount(std::size_t count) {
    // Meant for a count other than 2, since 2 would fall through to the last message. Too few
    // paths are answered by naming what is missing, too many by their number.
    if (count == 0) return "missing SHEET and OUT";
    if (count == 1) return "missing OUT after SHEET";
    // A glob that matched more files than expected would otherwise pack one
    // sheet over another: name the count so the slip is plain.
    return "expected 2 paths, SHEET and OUT, but got " + std::to_string(count);
}

std::string headerNeedsFileName() {
    return "--header needs a file name";
}

std::string headerNotToStandardOutput() {
    // Built on the shorter message so that the two stay alike: "--header needs a file name;
    // standard output takes only OUT".
    return headerNeedsFileName() + "; standard output takes only OUT";
}

std::string namesExcludeFirstCode() {
    return "--names and --first-code exclude each other";
}

std::string cellMacrosNeedHeader() {
    return "--names and --first-code go with --header";
}

std::string namesNeedsFileName() {
    return "--names needs a file name";
}

std::string metricsNeedsFileName() {
    return "--metrics needs a file name";
}

std::string metricsExcludeFirstCode() {
    return "--metrics and --first-code exclude each other: the metrics give the cells' codes";
}

std::string firstCodeNotACode(const std::string& text) {
    // 1114111 is 10FFFF in hex, the last Unicode code point and the same limit that codesNotAList
    // gives as U+10FFFF.
    return "--first-code " + inQuotes(text) + " is not a number from 0 to 1114111";
}

std::string scaleNeedsAnnotate() {
    return "--scale goes with --annotate";
}

std::string scaleNotANumber(const std::string& text) {
    return "--scale must be a whole number from 1 to 32, not " + inQuotes(text);
}

std::string fontSizeNotANumber(const std::string& text) {
    return "--size must be a whole number of pixels from 1 to 4096, not " + inQuotes(text);
}

std::string codesNotAList(std::string_view list, std::string_view item) {
    // The whole list is shown as it was typed, and then the one item that failed, so that it can
    // be found in a long list. An item 70-65 fails because its A is above its B.
    return "--codes=" + std::string(list) + ": " + inQuotes(std::string(item)) +
           " is neither a code nor a range A-B of codes (decimal, 0x or U+ hex, up to "
           "U+10FFFF, A not above B)";
}

std::string tooManyCodes(std::string_view list, std::int32_t most) {
    // The limit is passed in and not written into the text, so the message follows the number that
    // the caller checks against.
    return "--codes=" + std::string(list) + " gives more than " + std::to_string(most) +
           " codes, the most cells a packed file holds";
}

std::string codeGivenTwice(std::string_view list, std::int32_t code) {
    // The code is named in one form however it was typed: 65 and 0x41 are the same code, and both
    // are reported as U+0041.
    return "--codes=" + std::string(list) + " gives " + unicodeName(code) +
           " twice; give each code once";
}

std::string levelsNotFourOrTwo(const std::string& text) {
    return "--levels must be 4 or 2, not " + inQuotes(text);
}

std::string faceNotANumber(const std::string& text) {
    return "--face must be a whole number from 0 to 65535, not " + inQuotes(text);
}

std::string sheetOutNotImage(const std::string& path) {
    return "--sheet-out=" + path + ": the generated sheet is a PNG or a BMP: name it .png or .bmp";
}

std::string coloursNeedSheetOut() {
    return "--colours draws the sheet of --sheet-out, which is not given";
}

std::string sheetOutWithoutPng() {
    return "this cellpack was built without PNG support: name the --sheet-out file .bmp";
}

std::string fontOptionNeedsFont(std::string_view option, const std::string& sheetPath) {
    // The option is written just as it comes, without dashes added, so the caller passes it as it
    // should be read.
    return std::string(option) + " is for a font, and " + inQuotes(sheetPath) + " is a drawn sheet";
}

std::string firstCodeBesideFont() {
    return "--first-code is given by --codes for a font: leave it out";
}

std::string fontMetricsNeedNamedFont() {
    return "--metrics writes a font's metrics when FONT is a named file, not standard input or a "
           "pipe: name the font's file";
}

std::string fontCannotServe(const std::string& sheetPath, std::string_view words) {
    return inQuotes(sheetPath) + ": " + std::string(words);
}

std::string unknownWarningKind(const std::string& name,
                               const std::vector<std::string_view>& kinds) {
    std::string words = "--allow: " + inQuotes(name) + " is no kind of warning; the kinds are ";
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // The conditional is worked out before +=, so a single joint is added, an "and" before the
        // last kind and a comma before the others. The list must not be empty, or the sentence
        // would stop after "are".
        if (k > 0) words += k + 1 == kinds.size() ? " and " : ", ";
        words += kinds[k];
    }
    return words;
}

std::string cOptionsNeedOut() {
    return "--format, --name and --header need OUT";
}

std::string unknownOutputFormat(const std::string& text) {
    return "unknown format " + inQuotes(text) + " (bin or c)";
}

std::string outNamedLikeHeader(const std::string& path) {
    return "OUT " + inQuotes(path) +
           " is named like a C header; the header is written beside the C source with "
           "--header=FILE.h (cellpack --header=cells.h SHEET cells.c)";
}

std::string cOptionsNeedCFormat() {
    return "--name and --header go with --format=c";
}

std::string unwrittenSheetFormat(const std::string& sheetPath, std::string_view format) {
    return "SHEET " + inQuotes(sheetPath) + " is named like a " + std::string(format) +
           " image, which cellunpack does not write: name it .png or .bmp";
}

std::string coloursNotFive(const std::string& text) {
    return "--colours takes five colours separated by commas, not " + inQuotes(text);
}

std::string notAColour(std::string_view colour) {
    return "--colours: " + inQuotes(colour) + " is not a colour #RRGGBB or #RRGGBBAA";
}

std::string transparentNeedsPng(std::string_view colour) {
    // A BMP's alpha is ignored when a sheet is read, so of the two formats for SHEET only PNG can
    // bring a transparent colour back.
    return "--colours: " + inQuotes(colour) +
           " is transparent, which only a PNG SHEET can hold (name it .png)";
}

std::string coloursRepeat(std::string_view colour) {
    // The key tells its entries apart by colour alone, and two equal ones would be read as the
    // same entry.
    return "--colours: the key's five colours must differ, and " + inQuotes(colour) +
           " is one of them twice";
}

std::string missingPacked() {
    return "missing PACKED";
}

std::string unexpectedAfterColumns(const std::string& argument) {
    return "unexpected argument " + inQuotes(argument) + " after PACKED, SHEET and COLUMNS";
}

std::string blankMissing(std::string_view field) {
    return "--blank is missing " + std::string(field);
}

std::string unexpectedAfterBlank(const std::string& argument) {
    return "unexpected argument " + inQuotes(argument) +
           " after --blank COUNT WIDTH HEIGHT SHEET COLUMNS";
}

std::string blankFieldNotANumber(std::string_view field, const std::string& text) {
    // One text serves the numbers of --blank, with field naming the one at fault, as in "WIDTH
    // must be a whole number from 1 to 255". That range is what one byte holds apart from 0.
    return std::string(field) + " must be a whole number from 1 to 255, not " + inQuotes(text);
}

std::string coloursNeedSheet() {
    return "--colours needs SHEET";
}

}  // namespace cellpack
