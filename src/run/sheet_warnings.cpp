/*
 * Turns warning records into single English lines on the error console. printSheetWarning writes
 * the common prefix, picks a helper by the warning's kind and ends the line; the helpers therefore
 * write only the middle and must not end the line themselves. They share the small functions for
 * lists, counts, sheet names and colours, so the wording stays the same throughout. Nothing is
 * kept between calls.
 */
#include "run/sheet_warnings.h"

#include <cstddef>
#include <cstdint>

namespace cellpack {
namespace {

// The switch has no default, so a compiler can point out an entry added to the enum but not here;
// the empty text is for values outside the enum.
const char* keyEntryName(KeyEntry entry) {
    switch (entry) {
        case KeyEntry::separator:
            return "the separator";
        case KeyEntry::code3:
            return "code 3";
        case KeyEntry::code2:
            return "code 2";
        case KeyEntry::code1:
            return "code 1";
        case KeyEntry::code0:
            return "code 0";
    }
    return "";
}

// "a", "a and b", "a, b and c".
void putList(Console& out, const std::vector<KeyEntry>& entries, std::size_t from) {
    for (std::size_t k = from; k < entries.size(); ++k) {
        // The separator goes before an entry, and the first one printed gets none. With from = 1
        // and four entries, k = 1 gets nothing, k = 2 gets ", " and k = 3 gets " and ".
        if (k > from) out.put(k + 1 == entries.size() ? " and " : ", ");
        out.put(keyEntryName(entries[k]));
    }
}

// Only 1 takes the singular, so 0 reads "0 pixels".
void putCount(Console& out, std::int32_t count, const char* one, const char* many) {
    out.put(count).put(' ').put(count == 1 ? one : many);
}

// What equal key colours do: pixels are coded by the first code that
// matches, from code 3 down, and a pixel of the separator colour is empty
// but is coded like any other pixel where it lies inside a box (a hole).
void putEqualKeys(Console& errors, const std::string& sheetPath, const SheetWarning& warning) {
    // Needs at least two entries in key order: the separator first if it is among them, then the
    // codes from 3 down. The indexing below relies on both.
    const std::vector<KeyEntry>& keys = warning.keys;
    errors.put("in the key of ");
    putSheetName(errors, sheetPath);
    errors.put(", ");
    putList(errors, keys, 0);
    errors.put(keys.size() == 2 ? " are both " : " are all ").put(colourText(warning.colour));
    const bool withSeparator = keys.front() == KeyEntry::separator;
    // Index of the first real code in the list, the one that wins when pixels are matched. With
    // separator, code 2 and code 1 it is 1, and the text says that holes pack as code 2 and that
    // code 1 is never used.
    const std::size_t firstCode = withSeparator ? 1 : 0;
    if (withSeparator) {
        // Code 0 is last in key order, so when it directly follows the separator no further code
        // can be listed and the "never used" part is skipped.
        if (keys[firstCode] == KeyEntry::code0) {
            errors.put(", so pixels drawn in code 0 count as empty");
        } else {
            errors.put(", so holes in a box pack as ").put(keyEntryName(keys[firstCode]));
            errors.put(" instead of code 0");
        }
    }
    // Codes after the winning one can never match. For code 3, code 2 and code 1 without the
    // separator, firstCode is 0 and the text ends "so code 2 and code 1 are never used".
    if (keys.size() > firstCode + 1) {
        errors.put(withSeparator ? ", and " : ", so ");
        putList(errors, keys, firstCode + 1);
        errors.put(keys.size() == firstCode + 2 ? " is" : " are").put(" never used");
    }
}

// The key entries that a sheet of this height reads from outside the image.
void putShortKey(Console& errors, const std::string& sheetPath, const SheetWarning& warning) {
    // Listed from the key's top pixel down, so an entry's index is its y in the key column.
    static constexpr KeyEntry kBelow[] = {KeyEntry::separator, KeyEntry::code3, KeyEntry::code2,
                                          KeyEntry::code1, KeyEntry::code0};
    // Skips the entries that the image does hold: a height of 3 leaves code 1 and code 0. The
    // count must not exceed 5, or the start would pass the end of the array.
    std::vector<KeyEntry> missing(std::begin(kBelow) + warning.count, std::end(kBelow));
    putSheetName(errors, sheetPath);
    errors.put(" is ");
    putCount(errors, warning.count, "pixel", "pixels");
    errors.put(" high, less than the 5 pixels of its key, so the key colours of ");
    putList(errors, missing, 0);
    errors.put(" are read from outside the image and match no pixel");
}

// Two marks are needed to enclose a row, so the count here is 0 or 1; `warning.y` is printed only
// when there is a mark to locate.
void putNoCellRows(Console& errors, const std::string& sheetPath, const SheetWarning& warning) {
    errors.put("column 0 of ");
    putSheetName(errors, sheetPath);
    if (warning.count == 0) {
        errors.put(" holds no pixel of the separator colour");
    } else {
        errors.put(" holds only one pixel of the separator colour (at y = ");
        errors.put(warning.y).put(")");
    }
    errors.put(", so the sheet has no cell rows");
}

// The key's top pixel lies in row 0 and defines the separator colour, so that row always holds one
// mark; the text leaves it out of account.
void putNoCellColumns(Console& errors, const std::string& sheetPath) {
    errors.put("row 0 of ");
    putSheetName(errors, sheetPath);
    errors.put(" holds no pixel of the separator colour besides the key's own, so the sheet ");
    errors.put("has no cell columns");
}

// The totals cover the whole sheet, while the cell number, position and colour describe one pixel,
// introduced as "the first" when there are several.
void putForeign(Console& errors, const std::string& sheetPath, const SheetWarning& warning) {
    putCount(errors, warning.count, "pixel", "pixels");
    errors.put(" in ");
    putCount(errors, warning.cells, "cell", "cells");
    errors.put(" of ");
    putSheetName(errors, sheetPath);
    errors.put(warning.count == 1 ? " is" : " are").put(" of none of the five key colours (");
    errors.put(warning.count == 1 ? "cell #" : "the first: cell #").put(warning.cell);
    errors.put(" at (").put(warning.x).put(", ").put(warning.y).put("), ");
    errors.put(colourText(warning.colour));
    errors.put("); they pack as code 0 and show as X");
}

}  // namespace

void putSheetName(Console& errors, const std::string& sheetPath) {
    if (sheetPath == "-") {
        errors.put("(standard input)");
    } else {
        errors.put('\'').put(sheetPath).put('\'');
    }
}

std::string colourText(COLORREF colour) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    // Writes one byte as two digits, high half first: 0x0A becomes "0A", so the text keeps a fixed
    // width.
    auto hex = [&](std::uint32_t byte) {
        text.push_back(kDigits[(byte >> 4) & 0xF]);
        text.push_back(kDigits[byte & 0xF]);
    };
    // Red is in the lowest byte of the value, so going upwards gives the RGB order: 0x000080FF
    // becomes "#FF8000".
    hex(colour & 0xFF);
    hex((colour >> 8) & 0xFF);
    hex((colour >> 16) & 0xFF);
    // The top byte is 255 - alpha: 0 for an opaque pixel.
    const std::uint32_t transparency = colour >> 24;
    // Alpha is added only when the pixel is not opaque: 0x7F0000FF has 255 - 127 = 128 and becomes
    // "#FF000080".
    if (transparency != 0) hex(255 - transparency);
    return text;
}

void printSheetWarning(Console& errors, const std::string& sheetPath, const SheetWarning& warning) {
    errors.put("cellpack: warning: ");
    switch (warning.kind) {
        case SheetWarningKind::ShortKey:
            putShortKey(errors, sheetPath, warning);
            break;
        case SheetWarningKind::EqualKeyColours:
            putEqualKeys(errors, sheetPath, warning);
            break;
        case SheetWarningKind::NoCellColumns:
            putNoCellColumns(errors, sheetPath);
            break;
        case SheetWarningKind::NoCellRows:
            putNoCellRows(errors, sheetPath, warning);
            break;
        case SheetWarningKind::ForeignColours:
            putForeign(errors, sheetPath, warning);
            break;
    }
    errors.endLine();
}

// Has its own function because the loader reports this as a flag on its result, not as a
// SheetWarning.
void printIgnoredAlphaWarning(Console& errors, const std::string& sheetPath) {
    errors.put("cellpack: warning: ");
    putSheetName(errors, sheetPath);
    errors.put(" is a BMP whose alpha channel holds both transparent and opaque pixels; BMP ");
    errors.put("alpha is ignored, so transparent pixels count as the colour stored under them ");
    errors.put("(save the sheet as PNG to use transparency)");
    errors.endLine();
}

}  // namespace cellpack
