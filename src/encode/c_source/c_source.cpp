// SPDX-License-Identifier: MIT
// The C source and header texts for a packed cell file.
//
// The source declares both symbols `extern` inside `extern "C"` before
// defining them: compiled as C++, a `const` at namespace scope would
// otherwise have internal linkage and a C++ name, and a program would not
// link the same whichever language compiled the file.
#include "encode/c_source/c_source.h"

#include <algorithm>
#include <iterator>
#include <regex>
#include <string_view>

#include "base/hex.h"
#include "base/stream_path.h"
#include "encode/c_source/metrics_file.h"

namespace cellpack {
namespace {

constexpr std::int32_t kBytesPerLine = 12;

// The macros a build defines to place the array: a header to include, what
// goes before its type and what goes after its name. Each is empty unless
// defined, so the source compiles as it is anywhere.
constexpr const char* kPlacementHooks =
    "/* Defined by the build to place the data: CELLPACK_DATA_INCLUDE names a\n"
    " * header to include first, e.g. <avr/pgmspace.h>; CELLPACK_DATA_STORAGE\n"
    " * goes before the array's type, e.g. __code (SDCC); and\n"
    " * CELLPACK_DATA_ATTRIBUTES after its name, e.g. PROGMEM or\n"
    " * __attribute__((section(\".rodata.cells\"), aligned(4))). */\n"
    "#ifdef CELLPACK_DATA_INCLUDE\n"
    "#include CELLPACK_DATA_INCLUDE\n"
    "#endif\n"
    "#ifndef CELLPACK_DATA_STORAGE\n"
    "#define CELLPACK_DATA_STORAGE\n"
    "#endif\n"
    "#ifndef CELLPACK_DATA_ATTRIBUTES\n"
    "#define CELLPACK_DATA_ATTRIBUTES\n"
    "#endif\n";

// The keywords of C (up to C23) and C++ (up to C++20) that a name could
// collide with; the ones that start with `_` are already refused as reserved.
// clang-format off
constexpr std::string_view kKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await",
    "co_return", "co_yield", "compl", "concept", "const", "const_cast", "consteval",
    "constexpr", "constinit", "continue", "decltype", "default", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
    "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "restrict", "return", "short", "signed",
    "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "typeof",
    "typeof_unqual", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t",
    "while", "xor", "xor_eq",
};
// clang-format on

bool isKeyword(std::string_view name) {
    return std::find(std::begin(kKeywords), std::end(kKeywords), name) != std::end(kKeywords);
}

// The names that <stddef.h> and <stdint.h>, which the generated files
// include, define as types or macros: an array of one of these names would
// not compile.
bool isStandardHeaderName(const std::string& name) {
    static const std::regex names(
        "size_t|ptrdiff_t|max_align_t|nullptr_t|u?int(ptr|max)_t|u?int(_least|_fast)?[0-9]+_t|"
        "NULL|offsetof|unreachable|"
        "(U?INT(MAX|PTR|_LEAST[0-9]+|_FAST[0-9]+|[0-9]+)|SIZE|PTRDIFF|SIG_ATOMIC|WCHAR|WINT)_"
        "(MAX|MIN|WIDTH)|U?INT([0-9]+|MAX)_C");
    return std::regex_match(name, names);
}

bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierChar(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

bool isPathSeparator(char c) {
#ifdef _WIN32
    if (c == '\\') return true;
#endif
    return c == '/';
}

// The file name without its extension; a leading dot (a hidden file) is
// part of the name, not an extension.
std::string stemOf(const std::string& path) {
    std::string name = baseNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string upperCase(const std::string& ident) {
    std::string upper = ident;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void appendHexLiteral(std::string& text, std::uint8_t value) {
    text += "0x";
    appendHexByte(text, value);
}

// The sheet's name as it may stand inside a block comment: no "*/" to end
// the comment early and no "/*" to start a nested one (both get a
// backslash between their characters), and every byte outside printable
// ASCII as \xNN, so the file stays plain text whatever the name holds.
std::string commentSafe(const std::string& name) {
    std::string safe;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const char next = i + 1 < name.size() ? name[i + 1] : '\0';
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20 || byte > 0x7E) {
            safe += "\\x";
            appendHexByte(safe, byte);
            continue;
        }
        if (c == '\\') {
            safe += "\\\\";
            continue;
        }
        safe += c;
        if ((c == '*' && next == '/') || (c == '/' && next == '*')) safe += '\\';
    }
    return safe;
}

std::string sheetLabel(const CSourceFacts& facts) {
    if (StreamPath::input(facts.sheetName).isStream()) return "standard input";
    return (facts.fromFont ? "the font '" : "the cell sheet '") + commentSafe(facts.sheetName) +
           "'";
}

// The comment both files open with: where the bytes came from, what they
// hold, whose they are (the sheet's maker's, or for a font's glyphs the
// font's license: cellpack's license covers the tool, not what it writes),
// and that the sheet or the font, not this file, is what to edit.
std::string generatedComment(const CSourceFacts& facts, std::span<const std::uint8_t> bytes) {
    std::string text =
        "/* Generated by cellpack " + facts.version + " from " + sheetLabel(facts) + ":\n";
    text += " * " + std::to_string(bytes[1]) + (bytes[1] == 1 ? " cell" : " cells") +
            ", largest cell interior " + std::to_string(bytes[2]) + " x " +
            std::to_string(bytes[3]) + " pixels.\n";
    if (facts.fromFont) {
        text += " * Its glyphs are the font's, under its license; cellpack's does not apply.\n";
        text += " * Pack the font again instead of editing this file. */\n";
    } else {
        text += " * It belongs to whoever made the sheet; cellpack's license does not apply.\n";
        text += " * Edit the sheet and pack it again instead of editing this file. */\n";
    }
    return text;
}

// Each value of the metrics that the header gives as a macro, after the
// array's name and _, in the header's order.
std::vector<std::pair<std::string, std::int32_t>> metricsMacros(const TextMetrics& metrics) {
    std::vector<std::pair<std::string, std::int32_t>> macros = {
        {"ORIGIN_X", metrics.originX},
        {"BASELINE", metrics.baseline},
        {"LINE_HEIGHT", metrics.lineHeight},
        {"CELL_WIDTH", metrics.cellWidth},
        {"CELL_HEIGHT", metrics.cellHeight},
        {"CODE_COUNT", static_cast<std::int32_t>(metrics.codes.size())},
    };
    if (codesAreOneRun(metrics.codes)) {
        macros.emplace_back("FIRST_CODE", metrics.codes.front());
        macros.emplace_back("LAST_CODE", metrics.codes.back());
    }
    return macros;
}

// The header of a run with other metrics, or none, or whose codes are a
// table where this one's are a run (or the other way round), must not
// compile with this source either: the sizes of the tables and the
// meaning of the codes come from the header.
std::string metricsCheck(const CSourceFacts& facts) {
    if (!facts.metrics) return {};
    const std::string upper = upperCase(facts.ident);
    const bool oneRun = codesAreOneRun(facts.metrics->codes);
    std::string text = "#if !defined(" + upper + "_BASELINE) || " +
                       (oneRun ? "!defined(" : "defined(") + upper + "_FIRST_CODE)";
    std::int32_t onLine = 2;
    for (const auto& [name, value] : metricsMacros(*facts.metrics)) {
        text += onLine == 0 ? " || \\\n    " : " || ";
        text += upper + "_" + name + " != " + std::to_string(value);
        onLine = (onLine + 1) % 3;
    }
    text += "\n#error \"the header is not the one packed with this file: pack the sheet again\"\n";
    text += "#endif\n";
    return text;
}

// The header's macros for drawing text; nothing without metrics.
std::string metricsHeaderMacros(const CSourceFacts& facts) {
    if (!facts.metrics) return {};
    const std::string upper = upperCase(facts.ident);
    std::string text =
        "/* Drawing text: the pen's origin lies in column ORIGIN_X of every cell\n"
        " * interior (CELL_WIDTH x CELL_HEIGHT), with BASELINE of its rows above\n"
        " * the baseline; lines lie LINE_HEIGHT apart. " +
        facts.ident +
        "_advances[] holds how far\n"
        " * the pen moves after each cell's character, for the CODE_COUNT cells\n"
        " * that have one. No kerning is given. */\n";
    for (const auto& [name, value] : metricsMacros(*facts.metrics)) {
        if (name == "FIRST_CODE")
            text += "/* The codes are one run: cell = code - " + upper + "_FIRST_CODE. */\n";
        text += "#define " + upper + "_" + name + " " + std::to_string(value) + "\n";
    }
    if (!codesAreOneRun(facts.metrics->codes))
        text += "/* Each cell's code, in cell order, is in " + facts.ident + "_codes[]. */\n";
    return text + "\n";
}

// The declarations of the tables of codes and advances, sized by the
// header's count in the header and by the number itself in the source.
std::string metricsDeclarations(const CSourceFacts& facts, std::string_view storage,
                                const std::string& count) {
    if (!facts.metrics) return {};
    std::string text = "extern " + std::string(storage) + "const uint8_t " + facts.ident +
                       "_advances[" + count + "];\n";
    if (!codesAreOneRun(facts.metrics->codes))
        text += "extern " + std::string(storage) + "const uint32_t " + facts.ident + "_codes[" +
                count + "];\n";
    return text;
}

// `values` as the lines of an initialiser, twelve a line, each written by
// `write`.
template <typename Write>
std::string valueLines(const std::vector<std::int32_t>& values, Write write) {
    std::string text;
    const auto count = static_cast<std::int32_t>(values.size());
    for (std::int32_t i = 0; i < count; ++i) {
        text += i % kBytesPerLine == 0 ? "    " : " ";
        write(text, values[static_cast<std::size_t>(i)]);
        if (i + 1 < count) text += ',';
        if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == count) text += '\n';
    }
    return text;
}

// The definitions of the tables, placed as the array is.
std::string metricsTables(const CSourceFacts& facts) {
    if (!facts.metrics) return {};
    const TextMetrics& metrics = *facts.metrics;
    const std::string count = std::to_string(metrics.codes.size());
    std::string text =
        "\n/* How far the pen moves after each cell's character, in cell order. */\n";
    text += "CELLPACK_DATA_STORAGE const uint8_t " + facts.ident + "_advances[" + count +
            "] CELLPACK_DATA_ATTRIBUTES = {\n";
    text += valueLines(metrics.advances, [](std::string& out, std::int32_t advance) {
        out += std::to_string(advance);
    });
    text += "};\n";
    if (codesAreOneRun(metrics.codes)) return text;
    text += "\n/* Each cell's character code, in cell order. */\n";
    text += "CELLPACK_DATA_STORAGE const uint32_t " + facts.ident + "_codes[" + count +
            "] CELLPACK_DATA_ATTRIBUTES = {\n";
    text += valueLines(metrics.codes, [](std::string& out, std::int32_t code) {
        out += "0x";
        if (code > 0xFFFF) appendHexByte(out, static_cast<std::uint32_t>(code) >> 16);
        appendHexByte(out, static_cast<std::uint32_t>(code) >> 8);
        appendHexByte(out, static_cast<std::uint32_t>(code));
    });
    return text + "};\n";
}

// A header from another run (an older sheet, or an overlapping build)
// would let a program index past the array: the source refuses to compile
// unless the header's numbers are its own.
std::string headerCheck(const CSourceFacts& facts, std::span<const std::uint8_t> bytes) {
    const std::string upper = upperCase(facts.ident);
    std::string text = "#if " + upper + "_SIZE != " + std::to_string(bytes.size());
    text += " || " + upper + "_CELL_COUNT != " + std::to_string(bytes[1]);
    text += " || \\\n    " + upper + "_MAX_WIDTH != " + std::to_string(bytes[2]);
    text += " || " + upper + "_MAX_HEIGHT != " + std::to_string(bytes[3]) + "\n";
    text += "#error \"the header is not the one packed with this file: pack the sheet again\"\n";
    text += "#endif\n";
    return text + metricsCheck(facts);
}

// The header's macros for --names (a cell number for each name) or
// --first-code; nothing without them.
std::string cellMacros(const CSourceFacts& facts) {
    const std::string upper = upperCase(facts.ident);
    std::string text;
    if (!facts.cellNames.empty()) {
        text += "/* Each cell's number, by its name. */\n";
        const auto count = static_cast<std::int32_t>(facts.cellNames.size());
        for (std::int32_t cell = 0; cell < count; ++cell) {
            text += "#define " + upper + "_" +
                    upperCase(facts.cellNames[static_cast<std::size_t>(cell)]) + " " +
                    std::to_string(cell) + "\n";
        }
        text += "\n";
    }
    if (facts.firstCode >= 0) {
        text +=
            "/* The character code of cell 0: cell = character - " + upper + "_FIRST_CODE. */\n";
        text += "#define " + upper + "_FIRST_CODE " + std::to_string(facts.firstCode) + "\n\n";
    }
    return text;
}

std::string cplusplusOpen() {
    return "#ifdef __cplusplus\nextern \"C\" {\n#endif\n";
}

std::string cplusplusClose() {
    return "#ifdef __cplusplus\n}\n#endif\n";
}

std::string arrayInitialiser(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 6 + bytes.size() / kBytesPerLine * 5 + 8);
    const auto count = static_cast<std::int32_t>(bytes.size());
    for (std::int32_t i = 0; i < count; ++i) {
        text += i % kBytesPerLine == 0 ? "    " : " ";
        appendHexLiteral(text, bytes[static_cast<std::size_t>(i)]);
        if (i + 1 < count) text += ',';
        if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == count) text += '\n';
    }
    return text;
}

}  // namespace

Status checkCIdentifier(const std::string& name) {
    const bool valid = !name.empty() && isIdentifierStart(name.front()) &&
                       std::all_of(name.begin(), name.end(), isIdentifierChar);
    if (!valid) {
        return fail("--name '" + name +
                    "' is not a C identifier (letters, digits and _, not starting with a digit)");
    }
    if (name.front() == '_') {
        return fail("--name '" + name + "' starts with _, which C reserves at file scope");
    }
    if (isKeyword(name)) return fail("--name '" + name + "' is a C or C++ keyword");
    if (isStandardHeaderName(name)) {
        return fail("--name '" + name +
                    "' is defined by <stddef.h> or <stdint.h>, which the source includes");
    }
    return {};
}

std::string defaultCIdentifier(const std::string& outputPath, const std::string& sheetPath) {
    std::string ident;
    if (outputPath != "-") {
        ident = stemOf(outputPath);
    } else if (sheetPath != "-") {
        ident = stemOf(sheetPath);
    }
    if (ident.empty()) return "cells";
    for (char& c : ident) {
        if (!isIdentifierChar(c)) c = '_';
    }
    if (ident.front() >= '0' && ident.front() <= '9') return "cells_" + ident;
    if (ident.front() == '_') return "cells" + ident;
    if (isKeyword(ident) || isStandardHeaderName(ident)) ident += '_';
    return ident;
}

std::string baseNameOf(const std::string& path) {
    const auto separator = std::find_if(path.rbegin(), path.rend(), isPathSeparator);
    return std::string(separator.base(), path.end());
}

std::string cSourceText(const CSourceFacts& facts, std::span<const std::uint8_t> bytes) {
    const std::string size = std::to_string(bytes.size());
    const std::string& ident = facts.ident;
    std::string text = generatedComment(facts, bytes);
    text += "#include <stddef.h>\n#include <stdint.h>\n";
    if (!facts.headerName.empty()) {
        text += "\n#include \"" + facts.headerName + "\"\n";
        text += headerCheck(facts, bytes);
    }
    text += "\n";
    text += kPlacementHooks;
    text += "\n";
    text += cplusplusOpen();
    text += "extern CELLPACK_DATA_STORAGE const uint8_t " + ident + "[" + size + "];\n";
    text += "extern const size_t " + ident + "_size;\n";
    if (facts.metrics)
        text += metricsDeclarations(facts, "CELLPACK_DATA_STORAGE ",
                                    std::to_string(facts.metrics->codes.size()));
    text += cplusplusClose();
    text += "\nCELLPACK_DATA_STORAGE const uint8_t " + ident + "[" + size +
            "] CELLPACK_DATA_ATTRIBUTES = {\n";
    text += arrayInitialiser(bytes);
    text += "};\nconst size_t " + ident + "_size = " + size + ";\n";
    text += metricsTables(facts);
    return text;
}

std::string cHeaderText(const CSourceFacts& facts, std::span<const std::uint8_t> bytes) {
    const std::string upper = upperCase(facts.ident);
    const std::string guard = "CELLPACK_" + upper + "_H";
    std::string text = generatedComment(facts, bytes);
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    text += "#include <stddef.h>\n#include <stdint.h>\n\n";
    text +=
        "/* The array's size in bytes, its number of cells and the largest cell\n"
        " * interior in pixels, for buffers sized at compile time. */\n";
    text += "#define " + upper + "_SIZE " + std::to_string(bytes.size()) + "\n";
    text += "#define " + upper + "_CELL_COUNT " + std::to_string(bytes[1]) + "\n";
    text += "#define " + upper + "_MAX_WIDTH " + std::to_string(bytes[2]) + "\n";
    text += "#define " + upper + "_MAX_HEIGHT " + std::to_string(bytes[3]) + "\n\n";
    text += cellMacros(facts);
    text += metricsHeaderMacros(facts);
    text += cplusplusOpen();
    text += "extern const uint8_t " + facts.ident + "[];\n";
    text += "extern const size_t " + facts.ident + "_size;\n";
    text += metricsDeclarations(facts, "", upper + "_CODE_COUNT");
    text += cplusplusClose();
    text += "\n#endif /* " + guard + " */\n";
    return text;
}

}  // namespace cellpack
