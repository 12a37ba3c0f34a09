// SPDX-License-Identifier: MIT
#include "report/sheet_warnings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/hex.h"
#include "base/variants.h"
#include "report/run_messages.h"
#include "sheet/sheet_checks.h"

namespace cellpack {
namespace {

// Turns each warning value into one English sentence and prints it. A call to printWarning goes
// through warningWords to wordsOf, which opens a console on a string of its own and has visitKind
// hand the value to the matching overload of Words; that overload writes the sentence, for nearly
// every kind through a put function for that kind. The put functions write fragments in reading
// order, end no line and keep nothing between calls. Several take the front() of a list in the
// warning without a check, so a warning must arrive with the lists of its kind filled.
const char* keyEntryName(KeyEntry entry) {
    switch (entry) {
        case KeyEntry::Separator:
            return "the separator";
        case KeyEntry::Code3:
            return "code 3";
        case KeyEntry::Code2:
            return "code 2";
        case KeyEntry::Code1:
            return "code 1";
        case KeyEntry::Code0:
            return "code 0";
    }
    // Reached only by a value that is none of the five cases. The switch has no default, so a
    // compiler that reports unhandled enumerators can point here when KeyEntry grows.
    return "";
}

// "a", "a and b", "a, b and c".
void putList(Console& out, const std::vector<KeyEntry>& entries, std::size_t from) {
    for (std::size_t k = from; k < entries.size(); ++k) {
        // The joint goes before an entry and depends on whether that entry is the last of the
        // whole list. The entry at from gets none, whatever its index, and a from at or past the
        // end writes nothing.
        if (k > from) out.put(k + 1 == entries.size() ? " and " : ", ");
        out.put(keyEntryName(entries[k]));
    }
}

// The singular is for exactly 1, so 0 takes the plural: "1 pixel", "0 pixels", "2 pixels".
void putCount(Console& out, std::int32_t count, const char* one, const char* many) {
    out.put(count).put(' ').put(count == 1 ? one : many);
}

// What equal key colours do: pixels are coded by the first code that
// matches, from code 3 down, and a pixel of the separator colour is empty
// but is coded like any other pixel where it lies inside a box (a hole).
void putEqualKeys(Console& errors, const StreamPath& sheet, const EqualKeyColours& warning) {
    // The order of keys carries meaning: the separator, if it is among them, stands first, and the
    // codes follow from code 3 down, so that keys[firstCode] is the code that wins the match. A
    // list with the separator needs at least one code after it.
    const std::vector<KeyEntry>& keys = warning.keys;
    errors.put("in the key of ");
    errors.put(sheet.shown());
    errors.put(", ");
    putList(errors, keys, 0);
    errors.put(keys.size() == 2 ? " are both " : " are all ").put(colourText(warning.colour));
    const bool withSeparator = keys.front() == KeyEntry::Separator;
    const std::size_t firstCode = withSeparator ? 1 : 0;
    if (withSeparator) {
        // Code 0 is the last code tried, so when it is the first equal one, no other code shares
        // the colour. Holes then pack as code 0 as usual, and what is worth telling is that pixels
        // drawn in code 0 are taken as empty.
        if (keys[firstCode] == KeyEntry::Code0) {
            errors.put(", so pixels drawn in code 0 count as empty");
        } else {
            errors.put(", so holes in a box pack as ").put(keyEntryName(keys[firstCode]));
            errors.put(" instead of code 0");
        }
    }
    // The codes after the winning one can never match. With the separator, code 3 and code 0,
    // firstCode is 1: holes pack as code 3, and the list from index 2 gives "code 0 is never
    // used". With code 2 and code 1 alone, firstCode is 0 and code 1 is the one never used.
    if (keys.size() > firstCode + 1) {
        errors.put(withSeparator ? ", and " : ", so ");
        putList(errors, keys, firstCode + 1);
        errors.put(keys.size() == firstCode + 2 ? " is" : " are").put(" never used");
    }
}

// The key entries that a sheet of this height reads from outside the image.
void putShortKey(Console& errors, const StreamPath& sheet, const ShortKey& warning) {
    static constexpr KeyEntry kBelow[] = {KeyEntry::Separator, KeyEntry::Code3, KeyEntry::Code2,
                                          KeyEntry::Code1, KeyEntry::Code0};
    // The key has one entry per pixel row from the top, so a sheet of height h holds the first h
    // entries and lacks the rest: a height of 3 leaves code 1 and code 0. The height must lie
    // between 0 and 5, or the range would start past its end.
    std::vector<KeyEntry> missing(std::begin(kBelow) + warning.height, std::end(kBelow));
    errors.put(sheet.shown());
    errors.put(" is ");
    putCount(errors, warning.height, "pixel", "pixels");
    errors.put(" high, less than the 5 pixels of its key, so the key colours of ");
    putList(errors, missing, 0);
    errors.put(" are read from outside the image and match no pixel");
}

void putNoCellRows(Console& errors, const StreamPath& sheet, const NoCellRows& warning) {
    errors.put("column 0 of ");
    errors.put(sheet.shown());
    // An unset onlyMark means that column 0 has no separator pixel at all. A set one holds the y
    // of the single mark, which is named because one mark has no second to enclose a row with.
    if (!warning.onlyMark) {
        errors.put(" holds no pixel of the separator colour");
    } else {
        errors.put(" holds only one pixel of the separator colour (at y = ");
        errors.put(*warning.onlyMark).put(")");
    }
    errors.put(", so the sheet has no cell rows");
}

// The key's top pixel is the separator and stands in row 0, so that row holds one such pixel even
// on a sheet without marks. The words set it apart, or they would seem to contradict what the
// reader sees there.
void putNoCellColumns(Console& errors, const StreamPath& sheet) {
    errors.put("row 0 of ");
    errors.put(sheet.shown());
    errors.put(" holds no pixel of the separator colour besides the key's own, so the sheet ");
    errors.put("has no cell columns");
}

void putPlace(Console& out, Place place) {
    out.put('(').put(place.x).put(", ").put(place.y).put(')');
}

// The first few places, "(3, 0), (17, 0) and 5 more".
void putPlaces(Console& out, const std::vector<Place>& places, std::int32_t count) {
    // The count is the full number and may exceed the length of the list, which need not store
    // every place. Taking the smallest of the count, the naming limit and the list's size keeps
    // the index in range, and the rest becomes the "more": a count of 7 with 2 named leaves 5.
    const auto named = std::min<std::int32_t>(
        count, std::min<std::int32_t>(kPlacesNamed, static_cast<std::int32_t>(places.size())));
    for (std::int32_t k = 0; k < named; ++k) {
        // "and" joins the last named place only when it ends the list. When some are left over,
        // the names are parted by commas alone and the "and" is kept for the "more" that follows.
        if (k > 0) out.put(k + 1 == named && named == count ? " and " : ", ");
        putPlace(out, places[static_cast<std::size_t>(k)]);
    }
    if (count > named) out.put(" and ").put(count - named).put(" more");
}

// A value other than Row0 reads as column 0, here and in the two helpers below, so a third kind of
// line would need a change in all three.
const char* lineName(SheetLine line) {
    return line == SheetLine::Row0 ? "row 0" : "column 0";
}

// What a mark starts along each line, and how a 0-pixel one is narrow.
const char* lineCells(SheetLine line) {
    return line == SheetLine::Row0 ? "cell column" : "cell row";
}
const char* lineExtent(SheetLine line) {
    return line == SheetLine::Row0 ? "wide" : "high";
}

void putKeyColour(Console& out, const ColourTally& colour) {
    out.put(keyEntryName(colour.nearest)).put(' ').put(colourText(colour.nearestColour));
}

// The first pixel in sheet and cell coordinates, the most common colours
// with the key colour each is closest to, and what makes many of them.
void putOffKey(Console& errors, const StreamPath& sheet, const OffKeyInCells& warning) {
    const bool one = warning.count == 1;
    putCount(errors, warning.count, "pixel", "pixels");
    errors.put(" in ");
    putCount(errors, warning.cells, "cell", "cells");
    errors.put(" of ").put(sheet.shown());
    errors.put(one ? " is" : " are").put(" of none of the five key colours (");
    errors.put(one ? "at " : "the first at ");
    putPlace(errors, warning.onSheet);
    errors.put(" on the sheet, cell #").put(warning.firstCell).put(" at ");
    putPlace(errors, warning.inCell);
    errors.put(")");
    // A single colour is named once and without its count, since the total already opens the
    // sentence. If colours is empty the other branch runs, where the loop writes nothing and
    // front() is not touched.
    if (warning.distinctColours <= 1 && !warning.colours.empty()) {
        errors.put(one ? ": " : ", all ").put(colourText(warning.colours.front().colour));
        errors.put(", nearest to ");
        putKeyColour(errors, warning.colours.front());
    } else {
        errors.put("; most common: ");
        for (std::size_t k = 0; k < warning.colours.size(); ++k) {
            const ColourTally& colour = warning.colours[k];
            if (k > 0) errors.put(", ");
            errors.put(colourText(colour.colour)).put(" (").put(colour.count);
            // The unit follows the first count only, which keeps the list short: "#101010 (12
            // pixels, nearest code 0 #000000), #202020 (7, nearest code 0 #000000)".
            errors.put(k == 0 ? (colour.count == 1 ? " pixel" : " pixels") : "");
            errors.put(", nearest ");
            putKeyColour(errors, colour);
            errors.put(")");
        }
        errors.put(", of ").put(warning.distinctColours);
        // From kOffKeyColoursCounted on, the number is given as a lower bound and not as an exact
        // count.
        if (warning.distinctColours >= kOffKeyColoursCounted) errors.put(" or more");
        errors.put(" different colours");
    }
    // Few odd colours may be slips of the pen, while many point to smoothing or lossy saving, so
    // this advice waits for its own threshold, apart from the choice of list above.
    if (warning.distinctColours >= kManyOffKeyColours) {
        errors.put("; smoothing (antialiasing) or a lossy format such as JPEG makes such ");
        errors.put("colours, so draw with smoothing off and save the sheet as PNG or BMP");
    }
    errors.put(one ? "; it packs as code 0 and shows as X" : "; they pack as code 0 and show as X");
}

// With --nearest: how many pixels became each key colour.
void putSnapped(Console& errors, const StreamPath& sheet, const SnappedToKey& warning) {
    // The entries stand in the order of the indexes of toEntry, from the top of the key down. Both
    // must change together, or the counts would be given to the wrong colours.
    static constexpr KeyEntry kEntries[] = {KeyEntry::Separator, KeyEntry::Code3, KeyEntry::Code2,
                                            KeyEntry::Code1, KeyEntry::Code0};
    const bool one = warning.count == 1;
    putCount(errors, warning.count, "pixel", "pixels");
    errors.put(" of ").put(sheet.shown()).put(" of none of the five key colours ");
    errors.put(one ? "was" : "were").put(" snapped to the nearest key colour by --nearest (");
    errors.put(one ? "at " : "the first at ");
    putPlace(errors, warning.places.front());
    errors.put("): ");
    // The entries that received pixels are gathered first, because the loop that writes them must
    // know which one is last to place the "and". Counts of 0, 4, 0, 0 and 9 leave the indexes 1
    // and 4, and the words "4 to code 3 and 9 to code 0".
    std::vector<std::size_t> taken;
    for (std::size_t k = 0; k < 5; ++k)
        if (warning.toEntry[k] > 0) taken.push_back(k);
    for (std::size_t n = 0; n < taken.size(); ++n) {
        if (n > 0) errors.put(n + 1 == taken.size() ? " and " : ", ");
        errors.put(warning.toEntry[taken[n]]).put(" to ").put(keyEntryName(kEntries[taken[n]]));
    }
}

// Five equal pixels cannot tell the separator from the codes, so the column is said to hold no
// key. Naming its x lets the reader see when it lies in an empty margin to the right of the
// drawing.
void putNoKey(Console& errors, const StreamPath& sheet, const NoKey& warning) {
    errors.put("the key of ").put(sheet.shown());
    errors.put(" is read from the top five pixels of its rightmost column (x = ");
    errors.put(warning.keyColumn).put(", y = 0 to 4), and they are all ");
    errors.put(colourText(warning.colour)).put(": there is no key there; if the canvas is ");
    errors.put("larger than the sheet, crop it so that the key stands at the top of the ");
    errors.put("rightmost column");
}

void putMarksEverywhere(Console& errors, const StreamPath& sheet, const MarksEverywhere& warning) {
    // When the marks fill the line there are no other pixels, so this choice also drops the list
    // of the others further down and lets the sentence say "every" and not "nearly every".
    const bool all = warning.marks == warning.length;
    if (all) {
        errors.put("every pixel of ").put(lineName(warning.line)).put(" of ").put(sheet.shown());
        errors.put(" (").put(warning.length).put(") is a mark in the separator colour ");
    } else {
        errors.put(warning.marks).put(" of the ").put(warning.length).put(" pixels of ");
        errors.put(lineName(warning.line)).put(" of ").put(sheet.shown());
        errors.put(" are marks in the separator colour ");
    }
    errors.put(colourText(warning.separator));
    if (!all) {
        errors.put(" (the others at ");
        // The others are what the marks leave of the line: 60 marks on 64 pixels give 4. That
        // number goes in as the full count, so putPlaces adds a "more" for those it does not name.
        putPlaces(errors, warning.others, warning.length - warning.marks);
        errors.put(")");
    }
    // A cell is what lies between two marks, so marks that touch leave it no pixels. This is why
    // the advice is to put another colour between them.
    errors.put(", so ").put(all ? "every " : "nearly every ").put(lineCells(warning.line));
    errors.put(" is 0 pixels ").put(lineExtent(warning.line)).put("; draw ");
    errors.put(lineName(warning.line)).put(" in another colour between the marks");
}

// The pairs by their positions along the line: "x = 7 and 8, 20 and 21".
void putPairs(Console& out, const NeighbouringMarks& warning) {
    const bool row = warning.line == SheetLine::Row0;
    // Bounded by the pairs counted, the naming limit and the places stored, so that the index into
    // firsts stays in range and the pairs left over are told as "more".
    const auto named = std::min<std::int32_t>(std::min<std::int32_t>(warning.pairs, kPlacesNamed),
                                              static_cast<std::int32_t>(warning.firsts.size()));
    out.put(row ? "x = " : "y = ");
    for (std::int32_t k = 0; k < named; ++k) {
        // Only the first mark of a pair is stored, since its neighbour is one pixel further along
        // the line. Row 0 runs in x and column 0 in y: a first mark at (7, 0) gives "7 and 8" on
        // row 0.
        const Place& first = warning.firsts[static_cast<std::size_t>(k)];
        const std::int32_t p = row ? first.x : first.y;
        if (k > 0) out.put(", ");
        out.put(p).put(" and ").put(p + 1);
    }
    if (warning.pairs > named) out.put(", and ").put(warning.pairs - named).put(" more");
}

void putNeighbouringMarks(Console& errors, const StreamPath& sheet,
                          const NeighbouringMarks& warning) {
    const bool one = warning.pairs == 1;
    errors.put(lineName(warning.line)).put(" of ").put(sheet.shown());
    if (one) {
        errors.put(" has marks side by side at ");
        putPairs(errors, warning);
    } else {
        errors.put(" has ").put(warning.pairs).put(" pairs of marks side by side (");
        putPairs(errors, warning);
        errors.put(")");
    }
    // The cell between two touching marks holds no pixel but still takes a number, which is why
    // the cells after it lose the numbers they were drawn for.
    errors.put(", ").put(one ? "giving a " : "each giving a ").put(lineCells(warning.line));
    errors.put(" 0 pixels ").put(lineExtent(warning.line));
    errors.put(" that shifts the number of every later cell; make each mark one pixel ");
    errors.put(warning.line == SheetLine::Row0 ? "wide" : "high");
}

// A marked line with a few pixels a shade off its marks' colour.
void putStrayShades(Console& errors, const StreamPath& sheet, const NearMissMarks& warning) {
    const bool one = warning.count == 1;
    // The list must hold at least one shade, with the most common first, as the words below call
    // this one the colour of most of the pixels.
    const ColourCount& shade = warning.shades.front();
    errors.put(lineName(warning.line)).put(" of ").put(sheet.shown());
    errors.put(" has its marks in the separator colour ").put(colourText(warning.separator));
    errors.put(", but ");
    putCount(errors, warning.count, "pixel", "pixels");
    // With one shade its colour holds for all the pixels and stands outside the bracket. With
    // several only the leading one is named, inside the bracket, as "most of them".
    if (warning.shades.size() == 1) {
        errors.put(" of ").put(colourText(shade.colour)).put(", a shade off it (");
    } else {
        errors.put(" a shade off it (most of them ").put(colourText(shade.colour)).put("; ");
    }
    errors.put("every channel within ").put(kNearShade).put("; at ");
    putPlaces(errors, warning.places, warning.count);
    // Both forms have an open bracket here. The first also began a side clause with a comma before
    // "a shade off it", so it alone needs a second comma to close that clause.
    errors.put(warning.shades.size() == 1 ? "), " : ") ");
    // Only a pixel of exactly the separator colour is a mark. One a shade off divides nothing, so
    // the cells it stands between are read as one. The verb agrees with the pixels: one "marks",
    // several "mark".
    errors.put(one ? "marks" : "mark").put(" nothing, so the ");
    errors.put(lineCells(warning.line)).put("s on either side of ").put(one ? "it" : "each");
    errors.put(" are one; draw ").put(one ? "it" : "them").put(" in exactly ");
    errors.put(colourText(warning.separator)).put(one ? " if it is" : " where they are");
    errors.put(" meant as ").put(one ? "a mark" : "marks");
}

// Two marks are the fewest a line with cells has: one alone (the key's, on
// row 0) is none of its own.
void putNearMiss(Console& errors, const StreamPath& sheet, const NearMissMarks& warning) {
    // With exact marks on the line, the near ones are strays to be mended singly. Without them,
    // the code below takes the near colour for the one the marks were drawn in, and so can offer a
    // change of the key as well.
    if (warning.marks > 1) {
        putStrayShades(errors, sheet, warning);
        return;
    }
    const ColourCount& shade = warning.shades.front();
    errors.put(lineName(warning.line)).put(" of ").put(sheet.shown());
    errors.put(" holds no mark of its own in the separator colour ");
    errors.put(colourText(warning.separator)).put(", but ");
    putCount(errors, warning.count, "pixel", "pixels");
    if (warning.shades.size() == 1) {
        errors.put(" of ").put(colourText(shade.colour)).put(", a shade off it");
    } else {
        errors.put(" a shade off it, most of them ").put(colourText(shade.colour));
        errors.put(" (").put(shade.count).put(")");
    }
    errors.put(" (every channel within ").put(kNearShade).put("; the first at ");
    putPlace(errors, warning.places.front());
    errors.put("); draw the marks in exactly ").put(colourText(warning.separator));
    // A single shade means that the marks agree among themselves, so setting the key's top pixel,
    // which is the separator, to that colour mends them all at once. Several shades leave no one
    // colour to match, and the advice turns to the file format.
    if (warning.shades.size() == 1) {
        errors.put(", or make the key's top pixel ").put(colourText(shade.colour));
    } else {
        errors.put(" and save the sheet as PNG or BMP, not JPEG");
    }
}

// Only the colours of codes 3, 2 and 1 are counted, which is why a guide drawn in a colour outside
// the key stays clear of this warning. The count covers all such pixels, of which putPlaces names
// the first few.
void putInkOutside(Console& errors, const StreamPath& sheet, const InkOutsideCells& warning) {
    const bool one = warning.count == 1;
    putCount(errors, warning.count, "pixel", "pixels");
    errors.put(" of code 3, 2 or 1's colours in ").put(sheet.shown());
    errors.put(one ? " lies" : " lie").put(" on a grid line or outside the grid, in no cell, ");
    errors.put("and ").put(one ? "is" : "are").put(" not packed (at ");
    putPlaces(errors, warning.places, warning.count);
    errors.put("); move ").put(one ? "it" : "them").put(" into a cell, or draw guides in ");
    errors.put("a colour outside the key");
}

void putDegenerate(Console& errors, const StreamPath& sheet, const DegenerateGrid& warning) {
    static constexpr const char* kEntries[] = {"separator", "code 3", "code 2", "code 1", "code 0"};
    const KeyColours& key = warning.key;
    // Runs in step with kEntries, from the top of the key down, because the loop below pairs the
    // two by index. The names differ from those of keyEntryName in that the separator has no
    // article here.
    const Colour colours[] = {key.separator, key.code3, key.code2, key.code1, key.code0};
    errors.put("the grid of ").put(sheet.shown()).put(" came out degenerate: ");
    errors.put(warning.thinCells).put(" of its ").put(warning.cells);
    errors.put(warning.cells == 1 ? " cell is" : " cells are");
    errors.put(" empty or at most 1 pixel wide or high, while ");
    putCount(errors, warning.inkOutside, "pixel", "pixels");
    errors.put(" of code 3, 2 or 1's colours ").put(warning.inkOutside == 1 ? "lies" : "lie");
    errors.put(" outside every cell (the first at ");
    putPlace(errors, warning.places.front());
    errors.put("); the key was read from the top five pixels of the rightmost column (x = ");
    errors.put(warning.keyColumn).put(", y = 0 to 4): ");
    // Listing the five colours as they were read lets the reader hold them against the drawn key.
    // A background colour among them shows that the reading began at the wrong pixel.
    for (std::size_t k = 0; k < 5; ++k) {
        if (k > 0) errors.put(", ");
        errors.put(kEntries[k]).put(' ').put(colourText(colours[k]));
    }
    errors.put("; a key read from the wrong place is the usual cause, so check that its five ");
    errors.put("pixels start at the top of that column");
}

// The causes, which stand first and in place of what follows from them.

void putScaled(Console& errors, const StreamPath& sheet, const ScaledSheet& warning) {
    const std::int32_t n = warning.factor;
    errors.put(sheet.shown()).put(" looks scaled up by ").put(n);
    errors.put(": its marks in row 0 and column 0 come in runs of ").put(n);
    errors.put(" pixels and every ");
    errors.put("edge of its drawing falls on a multiple of ").put(n);
    // The key is read from five single pixels, so a scaled one shows its first colours repeated:
    // at a factor of 3 they hold the separator three times and code 3 twice.
    errors.put(", so its key and every mark are read ").put(n).put(" times over; scale it ");
    errors.put("back to 1/").put(n).put(" with nearest neighbour (no smoothing), to ");
    // Whole-number division, so the factor must not be 0, and the size is exact only when both
    // sides are multiples of it: 192 x 96 at a factor of 3 gives 64 x 32.
    errors.put(warning.width / n).put(" x ").put(warning.height / n).put(" pixels");
}

void putColourCount(Console& out, std::int32_t colours) {
    out.put(colours);
    if (colours >= kOffKeyColoursCounted) out.put(" or more");
    out.put(" different colours");
}

void putLossy(Console& errors, const StreamPath& sheet, const LossySheet& warning) {
    errors.put(sheet.shown()).put(" looks saved through JPEG or smoothed: ");
    // The evidence decides between three endings, tried in this order: odd colours inside cells,
    // near shades beside exact marks on both lines, and a line with no exact mark. The fields
    // pixels and colours change meaning with it: here they count what is outside the key in the
    // cells, and below they describe the whole sheet.
    if (warning.inCells) {
        const bool one = warning.pixels == 1;
        putCount(errors, warning.pixels, "pixel", "pixels");
        errors.put(" in ");
        putCount(errors, warning.cells, "cell", "cells");
        errors.put(one ? " is" : " are").put(" of ");
        putColourCount(errors, warning.colours);
        errors.put(" outside the key (the first at ");
        putPlace(errors, warning.onSheet);
        errors.put(" on the sheet, cell #").put(warning.firstCell).put(" at ");
        putPlace(errors, warning.inCell);
        errors.put("); save the sheet as PNG or BMP, with smoothing (antialiasing) off; ");
        errors.put(one ? "it packs as code 0 and shows as X" : "they pack as code 0 and show as X");
        return;
    }
    errors.put("it holds ");
    putColourCount(errors, warning.colours);
    errors.put(" in its ").put(warning.pixels).put(" pixels, and ");
    if (warning.unmarked.empty()) {
        // Exact marks on both lines, and shades near them that mark nothing.
        errors.put("its row 0 and column 0 hold ");
        putCount(errors, warning.nearPixels, "pixel", "pixels");
        errors.put(" a shade off the separator colour ").put(colourText(warning.separator));
        errors.put(" (every channel within ").put(kNearShade).put(")");
        errors.put(warning.nearPixels == 1 ? " that marks nothing" : " that mark nothing");
        errors.put("; save the sheet as PNG or BMP, with smoothing (antialiasing) off, and draw ");
        errors.put("its marks and key in exactly their colours");
        return;
    }
    // The one or two lines without an exact mark are named, joined by "and", and the verb after
    // them follows their number: "row 0 holds", "row 0 and column 0 hold".
    for (std::size_t k = 0; k < warning.unmarked.size(); ++k)
        errors.put(k > 0 ? " and " : "").put(lineName(warning.unmarked[k]));
    errors.put(warning.unmarked.size() == 1 ? " holds" : " hold");
    errors.put(" no mark in exactly the separator colour ").put(colourText(warning.separator));
    // Here the different shades are counted, not the pixels as in the branch above. With none near
    // the separator the sentence goes straight to the advice.
    if (warning.nearShades > 0) {
        errors.put(", but ").put(warning.nearShades);
        errors.put(warning.nearShades == 1 ? " shade" : " different shades");
        errors.put(" near it (every ");
        errors.put("channel within ").put(kNearShade).put(")");
    }
    errors.put("; save the sheet as PNG or BMP, with smoothing (antialiasing) off, and draw ");
    errors.put("its marks and key in exactly their colours");
}

void putKeyOutOfOrder(Console& errors, const StreamPath& sheet, const KeyOutOfOrder& warning) {
    const bool one = warning.cells == 1;
    errors.put("the background of the cells of ").put(sheet.shown()).put(" packs as ");
    errors.put(keyEntryName(warning.background)).put(' ');
    errors.put(colourText(warning.backgroundColour));
    // A single drawn cell needs no number. More are counted in brackets after "every drawn cell",
    // and the verb stays singular in both forms: "every drawn cell (12) fills".
    errors.put(one ? ": the drawn cell fills" : ": every drawn cell (");
    if (!one) errors.put(warning.cells).put(") fills");
    errors.put(" its whole interior and is bordered all round in that colour, while code 0's ");
    errors.put("colour ").put(colourText(warning.code0)).put(" is ");
    // The share of code 0's colour is given so that the reader can judge the suspicion: 40 of 900
    // pixels is little for a background. The words say only that the order "may" be wrong, since a
    // sheet can be drawn this way on purpose.
    errors.put(warning.code0Pixels).put(" of ").put(one ? "its " : "their ");
    errors.put(warning.pixels).put(" pixels; if the background is meant as code 0, the key ");
    errors.put("may be in the wrong order: from the top of the rightmost column (x = ");
    errors.put(warning.keyColumn).put(", y = 0 to 4) it is the separator, then code 3, 2, 1 ");
    errors.put("and 0");
}

// "one pixel", "two pixels": the few shifts of a misplaced key.
void putPixels(Console& out, std::int32_t count) {
    static constexpr const char* kWords[] = {"no", "one", "two", "three", "four"};
    // The test guards the index into kWords. Counts from 0 to 4 are written as words, and others,
    // negative ones included, as digits: 2 gives "two pixels", 7 gives "7 pixels".
    if (count >= 0 && count < 5) {
        out.put(kWords[count]);
    } else {
        out.put(count);
    }
    out.put(count == 1 ? " pixel" : " pixels");
}

// Where the key seems to be, what the sheet reads as from there, and how
// to move it there.
void putMisplacedKey(Console& errors, const StreamPath& sheet, const MisplacedKey& warning) {
    // A key in another column than the one read means a canvas wider than the sheet; the same
    // column means that the key starts too low. The last step makes the same test, so that the
    // remedy fits the cause named here.
    const bool canvas = warning.keyColumn != warning.readColumn;
    errors.put("the key of ").put(sheet.shown());
    if (canvas) {
        errors.put(" seems to stand at the top of column x = ").put(warning.keyColumn);
        errors.put(", the rightmost that holds anything but the canvas's background, not in ");
        errors.put("the rightmost column (x = ").put(warning.readColumn).put(")");
    } else {
        errors.put(" seems to start at y = ").put(warning.keyTop).put(", ");
        putPixels(errors, warning.keyTop);
        errors.put(" below the top of its rightmost column (x = ").put(warning.readColumn);
        errors.put(")");
    }
    errors.put(": read from there, the sheet has ").put(warning.columns).put(" x ");
    errors.put(warning.rows).put(warning.columns * warning.rows == 1 ? " cell of " : " cells of ");
    // Cells of unequal size have no common measure, so the largest width and height are then given
    // as a limit. They may come from two different cells.
    if (!warning.evenCells) errors.put("up to ");
    errors.put(warning.maxWidth).put(" x ").put(warning.maxHeight).put("; ");
    if (canvas) {
        // Columns count from 0, so the width that makes the key's column the last one is one more
        // than its x: a key at x = 95 needs a canvas 96 pixels wide.
        errors.put("crop the canvas to ").put(warning.keyColumn + 1).put(" pixels wide");
    } else {
        errors.put("move the key up ");
        putPixels(errors, warning.keyTop);
    }
}

// Where a mark seems missing, and the cells merged or lost for want of it.
void putMissingMark(Console& errors, const StreamPath& sheet, const MissingMark& warning) {
    const bool row = warning.line == SheetLine::Row0;
    const char* axis = row ? "x = " : "y = ";
    errors.put(lineName(warning.line)).put(" of ").put(sheet.shown());
    errors.put(" has a mark every ").put(warning.spacing).put(" pixels but none at ");
    errors.put(axis).put(warning.at);
    // A mark missing past the last one leaves a cell without an end, and what is drawn there lies
    // in no cell. A mark missing between two others joins the cells on both sides of it, and
    // nothing is lost but their border.
    if (warning.pastLast) {
        errors.put(", where ").put(lineCells(warning.line)).put(' ').put(warning.cell);
        errors.put(" would end: its ");
        putCount(errors, warning.lostInk, "pixel", "pixels");
        errors.put(" of code 3, 2 or 1's colours (").put(axis);
        // The range leaves out both the mark before and the place of the missing one: at 40 with a
        // spacing of 8 it runs from 33 to 39, which is 7 pixels.
        errors.put(warning.at - warning.spacing + 1).put(" to ").put(warning.at - 1);
        errors.put(warning.lostInk == 1 ? ") lies" : ") lie").put(" in no cell and ");
        errors.put(warning.lostInk == 1 ? "is" : "are").put(" not packed");
    } else {
        errors.put(": ").put(lineCells(warning.line)).put("s ").put(warning.cell).put(" and ");
        // The field cell is the first of the two, so 4 gives "cell columns 4 and 5". Marks every 8
        // pixels leave cells of 7, and two of them with the unmarked pixel between make one of 15.
        errors.put(warning.cell + 1).put(" are read as one ").put(row ? "column " : "row ");
        errors.put(warning.mergedSize).put(" pixels ").put(lineExtent(warning.line));
    }
    errors.put("; draw the mark at ");
    // The line fixes the other coordinate at 0: a position of 40 is (40, 0) on row 0 and (0, 40)
    // on column 0.
    putPlace(errors, row ? Place{warning.at, 0} : Place{0, warning.at});
}

// A BMP whose alpha channel was ignored although it holds both transparent
// and opaque pixels.
void putIgnoredAlpha(Console& errors, const StreamPath& sheet) {
    errors.put(sheet.shown());
    errors.put(" is a BMP whose alpha channel holds both transparent and opaque pixels; BMP ");
    errors.put("alpha is ignored, so transparent pixels count as the colour stored under them ");
    errors.put("(save the sheet as PNG to use transparency)");
}

// "U+00B0"
void putCode(Console& errors, std::int32_t code) {
    errors.put(unicodeName(code));
}

// Codes a font has no glyph for: the first few, and how many in all.
void putMissingGlyphs(Console& errors, const StreamPath& sheet, const MissingGlyphs& warning) {
    constexpr std::size_t kNamed = 8;
    const std::size_t count = warning.codes.size();
    errors.put(sheet.shown()).put(" has no glyph for ").put(static_cast<std::int32_t>(count));
    errors.put(" of the ").put(warning.asked).put(warning.asked == 1 ? " code" : " codes");
    errors.put(" asked for (");
    // The number at the front of the sentence is the full one, and at most eight codes are spelled
    // out: of 11 missing codes 8 are named and "3 more" follows.
    for (std::size_t k = 0; k < std::min(count, kNamed); ++k) {
        if (k > 0) errors.put(", ");
        putCode(errors, warning.codes[k]);
    }
    if (count > kNamed)
        errors.put(" and ").put(static_cast<std::int32_t>(count - kNamed)).put(" more");
    errors.put(count == 1 ? "): its cell is empty" : "): their cells are empty");
}

// A font without a Unicode map: the codes are the font's own numbers.
void putNoUnicodeMap(Console& errors, const StreamPath& sheet) {
    errors.put(sheet.shown());
    errors.put(" has no Unicode character map, so --codes were looked up in its own map: they ");
    errors.put("are the font's own numbers for its glyphs, not Unicode's");
}

// The words of each kind, one overload a type of DecoderWarning and of
// SheetWarning: a type without its words does not compile.
struct Words {
    // Both references are borrowed and must outlive the object. wordsOf makes it as a temporary
    // for a single visit, so they do.
    Console& out;
    const StreamPath& sheet;

    // A note brings its own text, so only the sheet's name is put before it.
    void operator()(const DecoderNote& note) const {
        out.put(sheet.shown()).put(": ").put(note.text);
    }
    // A kind whose parameter has no name here is told by its type alone, and its sentence needs
    // only the sheet.
    void operator()(const IgnoredAlpha&) const { putIgnoredAlpha(out, sheet); }
    void operator()(const MissingGlyphs& warning) const { putMissingGlyphs(out, sheet, warning); }
    void operator()(const NoUnicodeMap&) const { putNoUnicodeMap(out, sheet); }
    void operator()(const ShortKey& warning) const { putShortKey(out, sheet, warning); }
    void operator()(const EqualKeyColours& warning) const { putEqualKeys(out, sheet, warning); }
    void operator()(const NoCellColumns&) const { putNoCellColumns(out, sheet); }
    void operator()(const NoCellRows& warning) const { putNoCellRows(out, sheet, warning); }
    void operator()(const OffKeyInCells& warning) const { putOffKey(out, sheet, warning); }
    void operator()(const SnappedToKey& warning) const { putSnapped(out, sheet, warning); }
    void operator()(const NoKey& warning) const { putNoKey(out, sheet, warning); }
    void operator()(const MarksEverywhere& warning) const {
        putMarksEverywhere(out, sheet, warning);
    }
    void operator()(const NeighbouringMarks& warning) const {
        putNeighbouringMarks(out, sheet, warning);
    }
    void operator()(const NearMissMarks& warning) const { putNearMiss(out, sheet, warning); }
    void operator()(const InkOutsideCells& warning) const { putInkOutside(out, sheet, warning); }
    void operator()(const DegenerateGrid& warning) const { putDegenerate(out, sheet, warning); }
    void operator()(const ScaledSheet& warning) const { putScaled(out, sheet, warning); }
    void operator()(const LossySheet& warning) const { putLossy(out, sheet, warning); }
    void operator()(const KeyOutOfOrder& warning) const { putKeyOutOfOrder(out, sheet, warning); }
    void operator()(const MisplacedKey& warning) const { putMisplacedKey(out, sheet, warning); }
    void operator()(const MissingMark& warning) const { putMissingMark(out, sheet, warning); }
};

// The words of any kind of warning, gathered on a console of their own.
template <typename Kinds>
std::string wordsOf(const StreamPath& sheet, const Kinds& warning) {
    std::string words;
    // The console writes into words through this pointer, so words is declared first and is
    // destroyed after it.
    Console out = Console::toString(&words);
    visitKind(Words{out, sheet}, warning);
    // The line end goes on before pop_back, so the string is not empty when its last character is
    // taken. Just one character is removed, which relies on a line end of a single character.
    out.endLine();
    words.pop_back();  // the line end
    return words;
}

}  // namespace

std::string colourText(Colour colour) {
    std::string text = "#";
    // Two hex digits a channel, in the order red, green, blue and then alpha. Red 18, green 52 and
    // blue 86 give "#123456", and an alpha of 120 makes it "#12345678".
    appendHexByte(text, redOf(colour));
    appendHexByte(text, greenOf(colour));
    appendHexByte(text, blueOf(colour));
    // The alpha only when it is not opaque.
    if (!isOpaque(colour)) appendHexByte(text, alphaOf(colour));
    return text;
}

// This overload and the one below differ only in the variant they take. Each kind in it must have
// its overload in Words, whichever of the two it belongs to.
std::string warningWords(const StreamPath& sheet, const DecoderWarning& warning) {
    return wordsOf(sheet, warning);
}

std::string warningWords(const StreamPath& sheet, const SheetWarning& warning) {
    return wordsOf(sheet, warning);
}

// The words come without a line end or a prefix, which leaves the framing of the line to
// printToolWarning.
void printWarning(Console& errors, const StreamPath& sheet, const DecoderWarning& warning) {
    printToolWarning(errors, Tool::Cellpack, warningWords(sheet, warning));
}

void printWarning(Console& errors, const StreamPath& sheet, const SheetWarning& warning) {
    printToolWarning(errors, Tool::Cellpack, warningWords(sheet, warning));
}

}  // namespace cellpack
