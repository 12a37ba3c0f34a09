// SPDX-License-Identifier: MIT
// The manual's entry for every message of both tools that is not a report
// line: each warning, and each refusal (a run that stops with one line on
// standard error saying why). One entry a kind, in one table: the manual
// pages' DIAGNOSTICS and WARNINGS sections are printed from it when the tools
// are built (manual_sections.cpp), and the tests hold the tools' own lines
// and the README's table of warnings to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cellpack {

// cellunpack's warnings: what a rebuilt sheet cannot give back.
enum class UnpackWarning {
    NoCellsWithMaxima,  // a file without cells whose maxima are both above 0
    PaddingCodes,       // records with codes other than 0 in padding positions
};

// Every way a run of either tool stops early with one line on standard
// error (a usage error adds the usage text after it).
enum class Refusal {
    // cellpack
    SameFile,             // SHEET and OUT are one file
    SameOutputs,          // two outputs (OUT, --header, --annotate) are one file
    HeaderAsOut,          // an OUT named .h
    ImageAsOut,           // OUT or --header holds an image
    AnnotateOverArtwork,  // --annotate names an image that cellpack did not draw
    BinaryToTerminal,     // packed data for a terminal
    NamesFile,            // a --names file that cannot serve
    MetricsFile,          // a --metrics file that cannot serve
    CannotLoad,           // the sheet cannot be read
    CannotPack,           // the grid does not fit the packed file's fields
    CannotDraw,           // the picture of --annotate cannot be drawn
    StrictWarnings,       // --strict and a warning
    CannotWrite,          // an output cannot be written
    // cellunpack
    UnpackSameFile,       // PACKED and SHEET are one file
    PngNotBuilt,          // a .png SHEET for a build without PNG
    ImageNameNotWritten,  // a SHEET named like an image format cellunpack does not write
    SheetToTerminal,      // a BMP for a terminal
    NotASheet,            // SHEET holds something other than a BMP or PNG image
    CannotReadPacked,     // PACKED cannot be read
    ImageAsPacked,        // PACKED is an image
    NotPacked,            // PACKED is not a valid packed cell file
    CannotWriteSheet,     // SHEET cannot be written
    // both
    OutOfMemory,
    HelpNotWritten,  // --help or --version, and standard output refuses it
};

enum class ManualPage { Cellpack, Cellunpack, Both };

// One entry of the manual. `shape` is the line as the manual shows it: a
// value in braces ("{SHEET}", "{N}") stands for what the line names, words
// that vary with the values are given as "{are|is}" (the manual shows the
// first), and "..." stands for words that the manual leaves out.
struct ManualEntry {
    std::string_view name;   // a few words: the entry's title
    std::string_view shape;  // the whole line, with the tool's name
    std::string_view cause;
    std::string_view fix;
    ManualPage page = ManualPage::Cellpack;
    // A warning's kind as the command line names it (--allow=KIND); empty
    // for a refusal and for cellunpack's warnings.
    std::string_view kind = {};
};

// A warning kind's name on the command line: lower-case words (letters and
// digits) joined by single hyphens, as "off-key". The name is checked as
// it is compiled, so a warning's entry written without one, whose line
// then stands in its place, does not compile.
class KindName {
public:
    consteval KindName(const char* text) : text_(text) {
        if (!wellFormed(text_)) throw "a warning kind's name is lower-case words joined by hyphens";
    }
    constexpr std::string_view text() const { return text_; }

private:
    static constexpr bool wellFormed(std::string_view text) {
        if (text.empty() || text.front() == '-' || text.back() == '-') return false;
        for (std::size_t k = 0; k < text.size(); ++k) {
            const char c = text[k];
            const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            if (!word && !(c == '-' && text[k - 1] != '-')) return false;
        }
        return true;
    }
    std::string_view text_;
};

// The entry of a warning of cellpack: a manual entry with its kind's
// name on the command line beside its own, which every warning must have.
struct WarningEntry {
    std::string_view name;
    KindName kind;
    std::string_view shape;
    std::string_view cause;
    std::string_view fix;
};

// Every kind has its entry: these switch over their enum with no default,
// and the build makes a missing case an error.
ManualEntry manualEntry(UnpackWarning kind);
ManualEntry manualEntry(Refusal kind);

// The entry of every warning of cellpack, in the order of the types of
// Warning (report/sheet_warnings.h): one function a type, so a type without
// its entry does not compile.
std::vector<ManualEntry> warningEntries();

// The kinds' names of those entries, in the same order: what --allow takes.
std::vector<std::string_view> warningKinds();

// Whether `line` is a line of the shape `shape`: its words as they stand,
// digits for a count, place or line number ({N}, {X}, {Y}, {LINE}), any
// text at least one character long for another value (for a quoted one,
// "'{SHEET}'", also a standard stream's name, which is never quoted), one
// of the forms of "{a|b}", any text for "...".
bool hasShape(std::string_view line, std::string_view shape);

// The end of the brace group of `shape` that opens at `open`, nested groups
// included; the shape's size when it does not close.
std::size_t shapeGroupEnd(std::string_view shape, std::size_t open);

enum class ManualSection { Diagnostics, Warnings };

// The entries of one section of a tool's manual page, in their enum's
// order: every refusal of the tool (and of both), or every warning.
std::vector<ManualEntry> manualEntries(ManualPage page, ManualSection section);

// Those entries as roff, each a tagged paragraph: the name, the line, its
// cause, its fix.
std::string manualSection(ManualPage page, ManualSection section);

}  // namespace cellpack
