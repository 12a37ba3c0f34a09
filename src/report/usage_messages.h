// SPDX-License-Identifier: MIT
// The words of every usage error of both tools: a command line that the
// parser or a tool's options refuse. cli prints each as "TOOL: WORDS"
// followed by the usage (printFailure, report/run_messages.h, puts the
// name before it), and exits with status 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cellpack {

// The parser. `meant` is the long option nearest to a mistyped one, empty
// when none is near.
std::string unknownLongOption(std::string_view name, std::string_view meant);
std::string unknownShortOption(char name);
std::string longOptionTakesNoValue(std::string_view name);
std::string longOptionNeedsValue(std::string_view name);
std::string shortOptionNeedsValue(char name);

// cellpack.
std::string annotateWithoutPng();
std::string annotateNotPng(const std::string& path);
std::string packPathCount(std::size_t count);
std::string headerNeedsFileName();
std::string headerNotToStandardOutput();
std::string namesExcludeFirstCode();
std::string cellMacrosNeedHeader();
std::string namesNeedsFileName();
std::string firstCodeNotACode(const std::string& text);
std::string metricsNeedsFileName();
std::string metricsExcludeFirstCode();
std::string scaleNeedsAnnotate();
std::string scaleNotANumber(const std::string& text);
std::string cOptionsNeedOut();
std::string unknownOutputFormat(const std::string& text);
std::string outNamedLikeHeader(const std::string& path);
std::string cOptionsNeedCFormat();
// --allow with `name`, no warning kind's name; `kinds` are the names.
std::string unknownWarningKind(const std::string& name, const std::vector<std::string_view>& kinds);

// cellpack's options for a font.
std::string fontSizeNotANumber(const std::string& text);
std::string codesNotAList(std::string_view list, std::string_view item);
std::string tooManyCodes(std::string_view list, std::int32_t most);
std::string codeGivenTwice(std::string_view list, std::int32_t code);
std::string levelsNotFourOrTwo(const std::string& text);
std::string faceNotANumber(const std::string& text);
std::string sheetOutNotImage(const std::string& path);
std::string coloursNeedSheetOut();
std::string sheetOutWithoutPng();
// A font's options beside a drawn sheet: `option` is the first given.
std::string fontOptionNeedsFont(std::string_view option, const std::string& sheetPath);
std::string firstCodeBesideFont();
std::string fontMetricsNeedNamedFont();
// What a font cannot serve of the command line (no --size, no such strike).
std::string fontCannotServe(const std::string& sheetPath, std::string_view words);

// cellunpack.
std::string unwrittenSheetFormat(const std::string& sheetPath, std::string_view format);
std::string coloursNotFive(const std::string& text);
std::string notAColour(std::string_view colour);
std::string transparentNeedsPng(std::string_view colour);
std::string coloursRepeat(std::string_view colour);
std::string missingPacked();
std::string unexpectedAfterColumns(const std::string& argument);
// `field` is the first operand of --blank that is missing: COUNT, WIDTH...
std::string blankMissing(std::string_view field);
std::string unexpectedAfterBlank(const std::string& argument);
std::string blankFieldNotANumber(std::string_view field, const std::string& text);
std::string coloursNeedSheet();

}  // namespace cellpack
