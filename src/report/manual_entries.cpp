// SPDX-License-Identifier: MIT
#include "report/manual_entries.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/variants.h"
#include "report/sheet_warnings.h"

namespace cellpack {

namespace {

// The entry of each warning, one function a type of Warning.
WarningEntry manualEntry(std::type_identity<NoKey>) {
    // The five strings stand in a fixed order: the name, the kind, the shape of the line, the
    // cause and the fix. The shape is a small pattern language that appendPattern turns into a
    // regular expression: {X} is a number here, {COLOUR} any non-empty text, and the closing "..."
    // a tail of any length, even none. Causes and fixes are plain prose, so braces would mean
    // nothing in them.
    return {"no key", "no-key",
            "cellpack: warning: the key of '{SHEET}' is read from the top five pixels of "
            "its rightmost column (x = {X}, y = 0 to 4), and they are all {COLOUR}: there "
            "is no key there; ...",
            "the sheet lies on a larger canvas, so the rightmost column is background",
            "crop the canvas so that the key stands at the top of the rightmost column"};
}

// The type_identity argument is an empty tag that only picks the overload, so the manual can ask
// for an entry without having a warning record to hand.
WarningEntry manualEntry(std::type_identity<MarksEverywhere>) {
    // A group may hold groups: the first one takes "every pixel" or, say, "38 of the 40 pixels".
    // The choices are matched independently, so hasShape does not check that "row" in one place
    // goes with "column" and "wide" in the others.
    return {"marks everywhere", "marks-everywhere",
            "cellpack: warning: {every pixel|{N} of the {N} pixels} of {row|column} 0 of "
            "'{SHEET}' ... in the separator colour {COLOUR}..., so {every|nearly every} "
            "cell {column|row} is 0 pixels {wide|high}; draw {row|column} 0 in another colour "
            "between the marks",
            "row 0 or column 0 was left in the separator colour between the marks (all "
            "but at most one pixel in 8, on a line of at least 3 marks), as easily "
            "happens with a transparent separator, so nearly every cell is 0 pixels wide "
            "or high",
            "draw the line in another colour between the marks"};
}

WarningEntry manualEntry(std::type_identity<NeighbouringMarks>) {
    // The second alternative opens a parenthesis that is closed only in the text "..." covers, as
    // in "2 pairs of marks side by side (x = 4 and 5". escaped() makes it a literal character, so
    // the unbalanced parenthesis does not upset the regular expression.
    return {"marks side by side", "marks-side-by-side",
            "cellpack: warning: {row|column} 0 of '{SHEET}' has {marks side by side at "
            "|{N} pairs "
            "of marks side by side (}{x|y} = {N} and {N}..., {giving|each giving} a cell "
            "{column|row} 0 pixels {wide|high} that shifts the number of every later "
            "cell; make each mark one pixel {wide|high}",
            "a mark two pixels wide (or high): the cell of width 0 between its two "
            "pixels shifts the number of every later cell",
            "make each mark one pixel wide (or high)"};
}

WarningEntry manualEntry(std::type_identity<NearMissMarks>) {
    // "{s|}" is an optional piece: its second alternative is empty, so both "1 pixel" and "3
    // pixels" match. The bar is needed, because "{s}" without it would be read as the name of a
    // value and match any non-empty text.
    return {"near shades", "near-shades",
            "cellpack: warning: {row|column} 0 of '{SHEET}' {holds no mark of its own|has its "
            "marks} in the separator colour {COLOUR}, but {N} pixel{s|} ... a shade off "
            "it ...",
            "marks drawn in a near shade of the separator colour (every channel within 8 "
            "of it), or a sheet that went through JPEG; when the line holds exact marks "
            "too, the few pixels a shade off them mark nothing, so the cells on either "
            "side of each are read as one and every later cell's number shifts",
            "draw the marks in exactly the separator colour (or make the key's top pixel "
            "that shade), and save the sheet as PNG or BMP"};
}

WarningEntry manualEntry(std::type_identity<NoCellColumns>) {
    // The path is the only part that varies here, so hasShape accepts a line only when the rest
    // agrees with this text to the character, commas included.
    return {"no column marks", "no-column-marks",
            "cellpack: warning: row 0 of '{SHEET}' holds no pixel of the separator colour "
            "besides the key's own, so the sheet has no cell columns",
            "the column marks in row 0 were forgotten, or drawn in another colour; the "
            "file has no cells",
            "mark every column boundary with one pixel of the separator colour in row 0"};
}

WarningEntry manualEntry(std::type_identity<NoCellRows>) {
    // Rows differ from columns in what they need. The key's top pixel is the separator and stands
    // in row 0 at the rightmost column, so one more mark there already bounds a column. Column 0
    // has no such pixel of the key's, so a single mark bounds nothing, which is why the shape
    // allows "only one pixel" as well as none.
    return {"no row marks", "no-row-marks",
            "cellpack: warning: column 0 of '{SHEET}' holds {no pixel|only one pixel} of "
            "the separator colour..., so the sheet has no cell rows",
            "the row marks in column 0 were forgotten, or drawn in another colour (one "
            "mark alone makes no row); the file has no cells",
            "mark every row boundary with one pixel of the separator colour in column 0"};
}

WarningEntry manualEntry(std::type_identity<DegenerateGrid>) {
    // The apostrophe in "1's" is not followed by a brace, so appendPattern takes it as ordinary
    // text and not as the start of a quoted path.
    return {"degenerate grid", "degenerate-grid",
            "cellpack: warning: the grid of '{SHEET}' came out degenerate: {N} of its {N} "
            "cells are empty or at most 1 pixel wide or high, while {N} pixels of code 3, "
            "2 or 1's colours lie outside every cell ...; the key was read from ...",
            "the grid was misread (at least 90% of the cells empty or at most 1 pixel "
            "wide or high, and more ink outside the cells than in them), most often "
            "because the key starts one pixel too low or too high, so the separator read "
            "is another colour; the line names the five key colours read",
            "move the key's five pixels to the top of the rightmost column"};
}

// The causes, which stand first in place of the warnings that follow from
// them.
WarningEntry manualEntry(std::type_identity<ScaledSheet>) {
    // Each {N} is matched by itself, so hasShape does not require the same factor throughout: a
    // line saying 2 in one place and 3 in another has this shape too. In the fix "1/N" has no
    // braces, since that text is shown to a reader and not matched.
    return {
        "scaled sheet", "scaled-sheet",
        "cellpack: warning: '{SHEET}' looks scaled up by {N}: its marks in row 0 and column "
        "0 come in runs of {N} pixels and every edge of its drawing falls on a multiple of {N}, so "
        "its key and every mark are read {N} times over; scale it back to 1/{N} with nearest "
        "neighbour (no smoothing), to {N} x {N} pixels",
        "the sheet was scaled up by a whole factor (2 to 8) with nearest neighbour, as a "
        "paint program's zoomed export does: every mark of row 0 and column 0 is that many "
        "pixels wide, the key's colours are each read that many times over, and the sheet "
        "is made of blocks of that size; the line stands in for every other warning about "
        "the sheet",
        "scale the sheet back to 1/N with nearest neighbour (no smoothing), or export it at "
        "100%"};
}

WarningEntry manualEntry(std::type_identity<LossySheet>) {
    // The outer group has two alternatives although it holds four bars: those in "{s|}" and
    // "{are|is}" lie one level deeper, and alternatives() splits only at the group's own level.
    // The inner ones are split when appendPattern calls itself on the second alternative.
    return {"JPEG or smoothing", "lossy-sheet",
            "cellpack: warning: '{SHEET}' looks saved through JPEG or smoothed: {it holds {N}...|"
            "{N} pixel{s|} in {N} cell{s|} {are|is} of {N}...}; save the sheet as PNG or BMP, with "
            "smoothing (antialiasing) off...",
            "the sheet went through a lossy format such as JPEG, or was drawn or scaled with "
            "smoothing: row 0 or column 0 holds no mark in exactly the separator colour while "
            "the sheet holds many colours (32 or more) or the line many shades near the "
            "separator (8 or more, every channel within 8); or beside exact marks shades near "
            "the separator mark nothing while the sheet holds 32 or more colours (so also on "
            "a grid too large to pack); or the cells hold 32 or more "
            "different colours outside the key, which pack as code 0 and show as X; the line "
            "stands in for the warnings about the missing marks (or about those pixels, the "
            "shades near the marks and the ink outside the cells)",
            "save the sheet as PNG or BMP, with smoothing (antialiasing) off, from the drawing "
            "before it went through JPEG"};
}

WarningEntry manualEntry(std::type_identity<KeyOutOfOrder>) {
    // The key runs down the column as separator, 3, 2, 1, 0 for y = 0 to 4, so the colour of code
    // c stands at y = 4 - c: code 3 at y = 1 and code 0 at y = 4. Swapping those two ends is the
    // mistake this entry describes.
    return {"key out of order", "key-out-of-order",
            "cellpack: warning: the background of the cells of '{SHEET}' packs as code {N} "
            "{COLOUR}: ...; if the background is meant as code 0, the key may be in the wrong "
            "order: from the top of the rightmost column (x = {X}, y = 0 to 4) it is the "
            "separator, then code 3, 2, 1 and 0",
            "every drawn cell (each at least 3 pixels a side) fills its whole interior and is "
            "bordered all round in one code other than 0, which also reaches inside the rim and "
            "is at least half of the cells' pixels, with something drawn on it, while code 0's "
            "colour is rarer there: "
            "the cells' background packs as that code, as a key listed in the wrong order "
            "(code 0's colour where code 3's belongs) makes it",
            "put the key in order from the top: the separator, then the colours of code 3, 2, "
            "1 and 0; or draw the background in code 0's colour"};
}

WarningEntry manualEntry(std::type_identity<MisplacedKey>) {
    // In "{up to |}" the space belongs inside the group, so that "of 8 x 8" matches without a
    // double space. The first and last groups are meant as pairs, a key too low with moving it up
    // and a key in another column with cropping, but the pattern does not tie them together.
    return {"misplaced key", "misplaced-key",
            "cellpack: warning: the key of '{SHEET}' seems to {start at y = {N}, ... below the "
            "top of its rightmost column|stand at the top of column x = {N}, ...} (x = {N}): "
            "read from there, the sheet has {N} x {N} cell{s|} of {up to |}{N} x {N}; {move "
            "the key up ...|crop the canvas to {N} pixels wide}",
            "the sheet reads badly (a degenerate grid, marks everywhere, no key, no cell "
            "columns or rows, or too many or too large cells), and read with its key 1 to 4 pixels "
            "lower in the rightmost "
            "column, or at the top of the rightmost column that holds anything but the "
            "canvas's background, it reads as a grid without warnings (at most 1 drawn pixel "
            "in 100 of no key colour): the key was drawn too low, or the sheet lies on a "
            "larger canvas; the line stands for every warning that the misread key gives",
            "move the key's five pixels to the top of the rightmost column, or crop the canvas "
            "as the line says"};
}

WarningEntry manualEntry(std::type_identity<MissingMark>) {
    // Both alternatives after "{x|y} = {N}" begin with their own punctuation, a colon or a comma,
    // so none may stand before the group. As an example of the cause, marks at x = 0, 9, 18 and 36
    // leave gaps of 9, 9 and 18: the last is twice the spacing, so the mark to look for is at x =
    // 27.
    return {"missing mark", "missing-mark",
            "cellpack: warning: {row|column} 0 of '{SHEET}' has a mark every {N} pixels but "
            "none at {x|y} = {N}{: cell {column|row}s {N} and {N} are read as one {column|row} "
            "{N} pixels {wide|high}|, where cell {column|row} {N} would end: ...}; draw the "
            "mark at ({N}, {N})",
            "a grid mark was forgotten: the marks of the line are evenly spaced (at least 2 "
            "gaps alike) but for one gap of twice the spacing (within 1 pixel), where the line "
            "the mark would start is drawn like the grid lines (a guide, or ink on both sides "
            "of it in a merged cell), so the cells on either side are read as one; or ink runs "
            "on one spacing past the last mark, as a cell row would, and lies in no cell; the "
            "line stands for the ink in no cell and the guide's pixels in the merged cells "
            "that follow from it",
            "draw the mark where the line says, in the separator colour"};
}

WarningEntry manualEntry(std::type_identity<InkOutsideCells>) {
    // The parentheses around "at ..." are literal and must be in the line; only what stands
    // between them is free. Singular and plural are chosen group by group, so the shape is looser
    // than the grammar.
    return {"ink outside every cell", "ink-outside-cells",
            "cellpack: warning: {N} pixel{s|} of code 3, 2 or 1's colours in '{SHEET}' "
            "{lie|lies} on a grid line or outside the grid, in no cell, and {are|is} not "
            "packed (at ...); ...",
            "a stroke across a cell's edge, on a grid line, or onto row 0 or column 0 "
            "between the marks; guides drawn in a colour outside the key, the separator "
            "or code 0 are not counted, nor is a row 0 or column 0 drawn all in one ink "
            "colour",
            "move the pixels into a cell, or draw guides in a colour outside the key"};
}

WarningEntry manualEntry(std::type_identity<OffKeyInCells>) {
    // In "(...)...;" there are two free stretches: one inside the parentheses and one, possibly
    // empty, between them and the semicolon. The second leaves room for a further remark before
    // the text goes on.
    return {"pixels of no key colour", "off-key",
            "cellpack: warning: {N} pixel{s|} in {N} cell{s|} of '{SHEET}' {are|is} of "
            "none of the five key colours (...)...; {they pack|it packs} as code 0 and "
            "{show|shows} as X",
            "cells hold pixels whose colour is none of the five key colours: a slip of "
            "the colour picker, or smoothing (antialiasing) or a lossy format such as "
            "JPEG when there are many (8 or more) different ones; the line names the "
            "first pixel on the sheet and in its cell, and the most common colours with "
            "the key colour nearest each; they pack as code 0 and show as X in the "
            "preview",
            "draw in the key colours with smoothing off, and save the sheet as PNG or "
            "BMP"};
}

WarningEntry manualEntry(std::type_identity<SnappedToKey>) {
    // The kind is a shorter word than the name. The two are independent strings: the name titles
    // the entry for a reader, the kind is what warningKind and warningKinds return, so rewording
    // the name leaves the kind as it is.
    return {"pixels snapped to the key", "snapped",
            "cellpack: warning: {N} pixel{s|} of '{SHEET}' of none of the five key colours "
            "{were|was} snapped to the nearest key colour by --nearest (...): {N} to ...",
            "with --nearest, pixels of none of the five key colours (near shades, smoothing, a "
            "lossy format such as JPEG) were made the key colour nearest to them (by their "
            "red, green, blue and alpha, the first in key order among equals) before the "
            "grid was read: on row 0 and column 0 those nearest the separator, which became "
            "marks, and inside the cells every one; the line says how many became each key "
            "colour",
            "check the preview or the picture of --annotate; draw in exactly the key colours "
            "to pack the same without --nearest"};
}

WarningEntry manualEntry(std::type_identity<ShortKey>) {
    // For a sheet 3 pixels high only y = 0 to 2 of the key exist, which hold the separator, code 3
    // and code 2. Codes 1 and 0 would stand at y = 3 and 4, outside the image, so no pixel can
    // match them.
    return {"short key", "short-key",
            "cellpack: warning: '{SHEET}' is {N} pixel{s|} high, less than the 5 pixels "
            "of its key, so the key colours of ... are read from outside the image and "
            "match no pixel",
            "the sheet is too short for its key column", "make the sheet at least 5 pixels high"};
}

WarningEntry manualEntry(std::type_identity<EqualKeyColours>) {
    // {ENTRIES} is not one of the names isNumber knows, so it takes free text such as a list of
    // key entries. On the cause: if codes 3 and 1 share a colour, the match runs from 3 down and
    // each such pixel packs as 3, so code 1 goes unused.
    return {"equal key colours", "equal-key-colours",
            "cellpack: warning: in the key of '{SHEET}', {ENTRIES} are {both|all} "
            "{COLOUR}, so ...",
            "two or more of the five key colours are the same: pixels take the first "
            "code that matches, from code 3 down, so the later codes are never used; "
            "with the separator equal to a code colour, holes in a box pack as that code "
            "instead of code 0 (or pixels drawn in code 0 count as empty)",
            "give each key entry a colour of its own, unless that is what is meant"};
}

WarningEntry manualEntry(std::type_identity<IgnoredAlpha>) {
    // The wildcard stands after "ignored, ", so the comma and the space must be present even when
    // nothing follows them.
    return {"BMP alpha", "bmp-alpha",
            "cellpack: warning: '{SHEET}' is a BMP whose alpha channel holds both "
            "transparent and opaque pixels; BMP alpha is ignored, ...",
            "a 16- or 32-bit BMP with transparency: BMP alpha is ignored, so transparent "
            "pixels count as the colour stored under them",
            "save the sheet as PNG to use transparency"};
}

WarningEntry manualEntry(std::type_identity<MissingGlyphs>) {
    // In "cell{|s}" the empty alternative comes first, to keep the singular-first order of
    // "{its|their}" and "{is|are}" beside it. For matching, the order makes no difference, because
    // the whole line has to fit.
    return {"missing glyphs", "missing-glyphs",
            "cellpack: warning: '{SHEET}' has no glyph for {N} of the {N} code{s|} asked for "
            "(...): {its|their} cell{|s} {is|are} empty",
            "the font lacks a glyph for codes of --codes (the first eight are named): each "
            "such code gets an empty cell, so the cell numbers of the others stay as --codes "
            "gives them",
            "leave the codes out of --codes, or choose a font that has them"};
}

WarningEntry manualEntry(std::type_identity<NoUnicodeMap>) {
    return {"no Unicode map", "no-unicode-map",
            "cellpack: warning: '{SHEET}' has no Unicode character map, so --codes were "
            "looked up in its own map: ...",
            "the font face maps its glyphs by an encoding of its own (a PCF or BDF font without "
            "CHARSET_REGISTRY, a symbol font): --codes are read as its numbers",
            "give --codes as the font numbers its glyphs, or choose a font with a Unicode map"};
}

WarningEntry manualEntry(std::type_identity<DecoderNote>) {
    // {NOTE} needs at least one character, unlike "...", which may match nothing. A line that ends
    // right after "libpng: " therefore does not have this shape.
    return {"decoder note", "decoder-note", "cellpack: warning: '{SHEET}': libpng: {NOTE}",
            "libpng passed over damage or an oddity in a part of the PNG that the pixels "
            "do not depend on (its own words follow)",
            "nothing is needed for the packed file; saving the sheet again makes a clean "
            "file"};
}

// A warning's entry as the manual prints it, its kind's name with it.
ManualEntry asManualEntry(const WarningEntry& entry) {
    // The fields change order on the way: the kind, second in a WarningEntry, goes last in a
    // ManualEntry, after the page. The page is fixed to Cellpack because the types that come
    // through here are those of Warning; cellunpack's own warnings have an overload of manualEntry
    // below.
    return {entry.name, entry.shape,          entry.cause,
            entry.fix,  ManualPage::Cellpack, entry.kind.text()};
}

// The entries of the types of `Variant`, in its order: a type without its
// function above, or with one that gives no WarningEntry, does not compile.
template <typename Variant, std::size_t... K>
std::vector<ManualEntry> entriesOf(std::index_sequence<K...>) {
    // K runs over 0, 1, 2 and so on up to the variant's last index, and each picks the overload
    // for the type at that index. A braced list is evaluated from left to right, so the entries
    // come out in the variant's order; reordering the types of Warning reorders the manual.
    return {asManualEntry(WarningEntry{
        manualEntry(std::type_identity<std::variant_alternative_t<K, Variant>>{})})...};
}

// The kind's name of a warning record, from its entry.
template <typename Kind>
std::string_view kindOf(const Kind&) {
    // Only the type of the record counts; its values are not read. The entry is a temporary that
    // is gone when the function returns, so the text behind the returned view has to live longer
    // than the entry, as the string literals above do.
    return WarningEntry{manualEntry(std::type_identity<Kind>{})}.kind.text();
}

}  // namespace

// The list is built anew on each call, so a caller that needs it repeatedly does better to keep
// the result.
std::vector<ManualEntry> warningEntries() {
    return entriesOf<Warning>(std::make_index_sequence<std::variant_size_v<Warning>>{});
}

std::vector<std::string_view> warningKinds() {
    std::vector<std::string_view> kinds;
    // The vector lives only as long as this loop, while the views go on to the caller. They stay
    // valid because the kinds are spelled as string literals; a kind put together at run time and
    // owned by its entry would leave them dangling.
    for (const ManualEntry& entry : warningEntries()) kinds.push_back(entry.kind);
    return kinds;
}

// The record's type is known only at run time, so visitKind hands the lambda the alternative held
// and kindOf deduces the type from it. The result comes back through the captured variable, not
// through a return value of the visit.
std::string_view warningKind(const DecoderWarning& warning) {
    std::string_view kind;
    visitKind([&](const auto& held) { kind = kindOf(held); }, warning);
    return kind;
}

std::string_view warningKind(const SheetWarning& warning) {
    std::string_view kind;
    visitKind([&](const auto& held) { kind = kindOf(held); }, warning);
    return kind;
}

// The entries here and for Refusal give five values and no kind, so a kind is found only on
// entries that come from asManualEntry. Code that looks entries up by kind has to expect that.
ManualEntry manualEntry(UnpackWarning kind) {
    constexpr ManualPage page = ManualPage::Cellunpack;
    switch (kind) {
        case UnpackWarning::PaddingCodes:
            // An example of the cause: at four codes to a byte, a box 5 pixels wide fills one byte
            // and a quarter of the next, so three positions of that second byte are padding and
            // have no pixel on a sheet to come from.
            return {"padding codes",
                    "cellunpack: warning: {N} record{s|} of '{PACKED}' (the first is record {N}) "
                    "{hold|holds} codes other than 0 in padding positions; the rebuilt sheet will "
                    "pack with code 0 in the padding",
                    "the file was not written by cellpack, or was changed: the last byte of a "
                    "row holds codes past the box's width, which no sheet can give back",
                    "none needed: the cells' pixels come back whole; only those padding codes "
                    "become 0",
                    page};
        case UnpackWarning::NoCellsWithMaxima:
            return {"no cells but maxima",
                    "cellunpack: warning: '{PACKED}' has no cells but maxWidth {N} and maxHeight "
                    "{N}; a sheet without cells has no cell column or no cell row, so the rebuilt "
                    "sheet keeps maxWidth and packs with maxHeight 0",
                    "a file with no cells whose header gives both maxima above 0, which no sheet "
                    "can give back",
                    "none needed: the rebuilt sheet has no cells either", page};
    }
    // Reached only for a value that is none of the enumerators above; the caller then gets an
    // entry with empty fields. The switch has no default label, so compilers that check switches
    // over enumerations can point out an enumerator added without its case.
    return {};
}

ManualEntry manualEntry(Refusal kind) {
    // Short names for the pages, so that the last field of each entry below shows at a glance
    // which program gives the refusal. The page has to agree with the program's name at the start
    // of the shape.
    constexpr ManualPage pack = ManualPage::Cellpack;
    constexpr ManualPage unpack = ManualPage::Cellunpack;
    constexpr ManualPage both = ManualPage::Both;
    switch (kind) {
        case Refusal::SameFile:
            // A quoted value also stands for a standard stream given by its name without quotes,
            // so "SHEET (standard input) and OUT 'cells.bin' are the same file; ..." has this
            // shape as well.
            return {"SHEET and OUT are one file",
                    "cellpack: SHEET '{SHEET}' and OUT '{OUT}' are the same file; packing would "
                    "overwrite the sheet",
                    "the two paths lead to one file, by any spelling: links, or a standard stream "
                    "connected to it; nothing is read or written",
                    "give OUT another name", pack};
        case Refusal::SameOutputs:
            return {"two outputs are one file",
                    "cellpack: {ROLE} '{FILE}' and {ROLE} '{FILE}' are the same file",
                    "two of OUT, --header and --annotate lead to one file, or --header or "
                    "--annotate to SHEET",
                    "give each output a name of its own", pack};
        case Refusal::HeaderAsOut:
            // The single dots in "FILE.h" and "cells.c" are literal; only three in a row mean free
            // text. The example command has no braces, so it must appear in the line exactly as it
            // stands here.
            return {"a C header as OUT",
                    "cellpack: OUT '{OUT}' is named like a C header; the header is written beside "
                    "the C source with --header=FILE.h (cellpack --header=cells.h SHEET cells.c)",
                    "an OUT ending in .h: the header is not the file that holds the bytes "
                    "(exit status 2)",
                    "name OUT .c and give the header with --header=FILE.h", pack};
        case Refusal::ImageAsOut:
            // The last "..." follows "replace it" directly, so the line may end there or go on
            // with a hint. The article and the format are matched separately: "a" before a format
            // that calls for "an" would still fit.
            return {
                "an image or a font as OUT",
                "cellpack: '{OUT}' is {a|an} {FORMAT} {image|font|file}, not a {packed cell "
                "file|C source|C header|metrics file|sheet}, so cellpack does not replace it...",
                "OUT, the --header file, the --metrics file a font's run writes or the "
                "--sheet-out file already holds an image (BMP, PNG, GIF, JPEG, WebP, TIFF, "
                "QOI or Aseprite) or a font (TrueType, OpenType, BDF, PCF, or a gzip file), "
                "known by its first bytes: SHEET and OUT swapped, or a glob that matched one "
                "file too many; --sheet-out replaces a BMP or PNG sheet",
                "put SHEET first and OUT second, or name an output that is not an image or a "
                "font",
                pack};
        case Refusal::AnnotateOverArtwork:
            return {"an artist's image as --annotate",
                    "cellpack: '{FILE}' is {a|an} {FORMAT} image that cellpack did not draw, so "
                    "cellpack does not replace it with the picture",
                    "the --annotate path names an existing image that cellpack did not draw, "
                    "such as the sheet or other artwork",
                    "choose another name, or remove the file if it is an old picture written by "
                    "cellpack 1.2.0, which carries no mark",
                    pack};
        case Refusal::BinaryToTerminal:
            // This shape has no braces and no "...", so exactly one line has it.
            return {"packed data to a terminal",
                    "cellpack: not writing the packed file to a terminal: redirect standard output "
                    "to a file or pipe it into a program",
                    "an OUT of - with standard output a terminal, which binary data would only "
                    "scramble; nothing is read",
                    "redirect standard output, or write C source (-f c), which is text", pack};
        case Refusal::NamesFile:
            // The two opening braces are a group of three alternatives whose first begins with the
            // value {FILE}. It covers a complaint about one line ("names.txt:12: ..."), a file
            // that cannot be read, and a file without names. {LINE} takes digits only, which
            // separates the first form from the third.
            return {"a --names file that does not serve",
                    "cellpack: {{FILE}:{LINE}: ...|cannot read --names file '{FILE}': "
                    "{REASON}|{FILE}: no names, but the sheet has {N} cells}",
                    "a line of the --names file is not a C name, starts with _ or holds __, "
                    "repeats an earlier name in any letter case or gives a macro the header "
                    "defines, or the names are more or fewer than the cells; or the file cannot "
                    "be read (\"cannot read --names file\")",
                    "mend the line named: one C name a line, in cell order", pack};
        case Refusal::MetricsFile:
            // The same three forms as for --names, but the last one ends in free text, because
            // what is missing may be a value or the codes.
            return {"a --metrics file that does not serve",
                    "cellpack: {{FILE}:{LINE}: ...|cannot read --metrics file '{FILE}': "
                    "{REASON}|{FILE}: no line gives ...}",
                    "a line of the --metrics file is neither a value nor a code, gives a value "
                    "out of its range or a second time, repeats a code, or gives a character "
                    "that is not its code's; a value or any code is missing; there are more "
                    "codes than cells, or the cell size is not the sheet's (these two after "
                    "report lines 1 to 10); or the file cannot be read (\"cannot read --metrics "
                    "file\")",
                    "mend the line named: docs/format.md describes the file", pack};
        case Refusal::CannotLoad:
            // {REASON} is free text but not empty: a line that ends after the colon and the space
            // does not match.
            return {"the sheet cannot be read", "cellpack: cannot load sheet '{SHEET}': {REASON}",
                    "the sheet is missing, unreadable, or not a BMP or PNG file that cellpack can "
                    "decode; for a font, FreeType refuses it (the reason gives FreeType's error "
                    "code and its text), a glyph cannot be rendered, its cells would make a "
                    "sheet beyond the image limits, or, with C output or --metrics, a glyph's "
                    "advance is beyond 255 pixels; report lines 1 to 3 come first and OUT is "
                    "not touched",
                    "give the path of a BMP or PNG sheet", pack};
        case Refusal::CannotPack:
            // One byte holds at most 255, and that bounds the number of cells as well as each side
            // of a cell's interior. A grid of 15 x 17 cells makes 255 and fits; one of 16 x 16
            // makes 256 and is refused.
            return {"the grid does not fit", "cellpack: cannot pack '{SHEET}': {REASON}",
                    "the grid does not fit the one-byte fields of the packed cell file: more than "
                    "255 cells, or a cell interior wider or taller than 255 pixels (the reason "
                    "names each value above 255); report lines 1 to 10 come first",
                    "split the sheet, or draw smaller cells", pack};
        case Refusal::CannotDraw:
            return {"the picture cannot be drawn", "cellpack: cannot draw '{FILE}': {REASON}",
                    "the picture of --annotate would be larger than the image limits at the "
                    "scale given (most often with a long legend), or cannot be written as PNG",
                    "give a smaller --scale, or leave it to cellpack", pack};
        case Refusal::StrictWarnings:
            // The optional piece carries its own colon and space, so without it the line reads
            // "cellpack: --strict makes ..." with nothing left over.
            return {"a warning under --strict",
                    "cellpack: {not writing '{OUT}': |}--strict makes every warning a failure",
                    "warnings (the lines above) were given under --strict; OUT and the header "
                    "stay as they were",
                    "mend the sheet as the warnings say, or leave out --strict", pack};
        case Refusal::CannotWrite:
            // The quotes are inside the group because the second alternative, such as "the header
            // to standard output", has none. appendPattern meets the quoted {OUT} when it works
            // through the first alternative as a shape of its own.
            return {"an output cannot be written",
                    "cellpack: cannot write {'{OUT}'|the ... to standard output}: {REASON}",
                    "the system refused the file (a folder that does not exist, no permission, a "
                    "full disk, a FIFO without a reader, a closed pipe); the reason is the "
                    "system's, and every output keeps its old content",
                    "mend what the reason names", pack};
        case Refusal::UnpackSameFile:
            return {"PACKED and SHEET are one file",
                    "cellunpack: PACKED '{PACKED}' and SHEET '{SHEET}' are the same file; "
                    "unpacking would overwrite the packed file",
                    "the two paths lead to one file, by any spelling; nothing is read or written",
                    "give SHEET another name", unpack};
        case Refusal::PngNotBuilt:
            return {"PNG not built in",
                    "cellunpack: cannot write '{SHEET}': this cellunpack was built without PNG "
                    "support (name the sheet .bmp)",
                    "a SHEET ending in .png for a cellunpack built without libpng (exit status 2; "
                    "--version names the formats written)",
                    "name the sheet .bmp", unpack};
        case Refusal::ImageNameNotWritten:
            return {"a SHEET name of another format",
                    "cellunpack: SHEET '{SHEET}' is named like a {FORMAT} image, which cellunpack "
                    "does not write: name it .png or .bmp",
                    "a SHEET ending in .gif, .jpg, .jpeg, .webp, .tif, .tiff or .qoi (exit status "
                    "2)",
                    "name the sheet .png or .bmp", unpack};
        case Refusal::SheetToTerminal:
            return {"a sheet to a terminal",
                    "cellunpack: not writing the sheet to a terminal: redirect standard output to "
                    "a file or pipe it into a program",
                    "a SHEET of - with standard output a terminal, which a BMP would only "
                    "scramble",
                    "redirect standard output to a file or a program", unpack};
        case Refusal::NotASheet:
            // The words "not a BMP or PNG" stand in both alternatives because the sentence differs
            // around them: with a known format they follow it after a comma, otherwise they are
            // the whole statement.
            return {"SHEET holds no sheet",
                    "cellunpack: '{SHEET}' is {not a BMP or PNG image|{a|an} {FORMAT} "
                    "{image|font|file}, "
                    "not a BMP or PNG}, so cellunpack does not replace it with a sheet (are PACKED "
                    "and SHEET "
                    "in the right order?)",
                    "SHEET already holds something other than a BMP or PNG image, such as a "
                    "packed file: PACKED and SHEET swapped, or a glob that matched one file too "
                    "many",
                    "put PACKED first and SHEET second, or name a new file", unpack};
        case Refusal::CannotReadPacked:
            return {"PACKED cannot be read", "cellunpack: cannot read '{PACKED}': {REASON}",
                    "the file is missing or unreadable; the reason is the system's",
                    "give the path of a packed cell file", unpack};
        case Refusal::ImageAsPacked:
            return {"an image as PACKED",
                    "cellunpack: '{PACKED}' is {a|an} {FORMAT} image, not a packed cell file: to "
                    "pack a "
                    "sheet, run cellpack",
                    "a sheet was given where the packed file belongs",
                    "pack the sheet with cellpack first, or give the packed file", unpack};
        case Refusal::NotPacked:
            // This is for a file that was read but fails the checks on its content. One that
            // cannot be read at all is CannotReadPacked, and one recognised as an image is
            // ImageAsPacked, so each reason can be answered with a fix of its own.
            return {"not a packed cell file",
                    "cellunpack: '{PACKED}' is not a packed cell file: {REASON}",
                    "the file fails the reader header's checks; the reason names the record and "
                    "the values, as cellFileDescribeError does, or says that the file is longer "
                    "than a packed cell file can be",
                    "give a file that cellpack wrote, whole", unpack};
        case Refusal::CannotWriteSheet:
            return {"SHEET cannot be written",
                    "cellunpack: cannot write {'{SHEET}'|the ... to standard output}: {REASON}",
                    "the system refused the file, or the sheet cannot be drawn; an old SHEET "
                    "keeps its content",
                    "mend what the reason names", unpack};
        case Refusal::OutOfMemory:
            // {TOOL} stands where other shapes spell out the program, as both programs give this
            // line. It matches any non-empty text, so the page and not the shape says which
            // programs are meant.
            return {"out of memory", "{TOOL}: out of memory",
                    "an allocation failed; nothing was written", "free memory, or split the sheet",
                    both};
        case Refusal::HelpNotWritten:
            return {"help not written", "{TOOL}: cannot write to standard output",
                    "the text of --help or --version could not be written (a full disk, a closed "
                    "pipe)",
                    "give standard output a place that takes it", both};
    }
    return {};
}

namespace {

// A shape's pieces: words as they stand, values, "either of these" and "...".
void appendPattern(std::string& pattern, std::string_view shape);

// Puts a backslash before each character that has a meaning in std::regex's default ECMAScript
// grammar, so "(x = 4)" becomes "\(x = 4\)". Other bytes pass unchanged, those of UTF-8 characters
// included.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// "{a|b}": the alternatives at the group's own level.
std::vector<std::string_view> alternatives(std::string_view group) {
    // The group comes without its outer braces. Depth counts the inner ones still open, so in
    // "every pixel|{N} of the {N} pixels" the bar at depth 0 splits the text in two, while a bar
    // inside an inner group stays in its part.
    std::vector<std::string_view> parts;
    std::int32_t depth = 0;
    std::size_t start = 0;
    for (std::size_t k = 0; k < group.size(); ++k) {
        if (group[k] == '{') ++depth;
        if (group[k] == '}') --depth;
        if (group[k] == '|' && depth == 0) {
            parts.push_back(group.substr(start, k - start));
            start = k + 1;
        }
    }
    // The last part has no bar after it and is added here, so the result holds at least one part.
    // For "s|" that part is the empty string, which is what makes a piece optional; for a group
    // without a bar it is the whole group.
    parts.push_back(group.substr(start));
    return parts;
}

// The values that are counts, places and line numbers.
bool isNumber(std::string_view value) {
    // These names match digits only, so a minus sign, a decimal point or a thousands separator in
    // the line makes it fail. A new value that is a number has to be added here, or it will match
    // arbitrary text.
    return value == "N" || value == "X" || value == "Y" || value == "LINE";
}

// Walks the shape from left to right and appends one piece of regular expression for each piece of
// shape. It appends to the pattern and does not replace it, so it can call itself for the
// alternatives of a group. The order of the tests matters: the three dots and the quoted value
// must be tried before the last branch, which would take them as plain text.
void appendPattern(std::string& pattern, std::string_view shape) {
    std::size_t k = 0;
    while (k < shape.size()) {
        if (shape.substr(k, 3) == "...") {
            pattern += ".*";
            k += 3;
        } else if (shape[k] == '\'' && k + 1 < shape.size() && shape[k + 1] == '{' &&
                   shapeGroupEnd(shape, k + 1) + 1 < shape.size() &&
                   shape[shapeGroupEnd(shape, k + 1) + 1] == '\'') {
            // A path in quotes, or a standard stream by its name, unquoted.
            pattern += "(?:'.+'|\\(standard (?:input|output)\\))";
            // Steps over the closing brace and the quote after it. In "'{SHEET}'" the group ends
            // at index 7, so k becomes 9, the end of the shape; with + 1 the closing quote would
            // be asked for a second time.
            k = shapeGroupEnd(shape, k + 1) + 2;
        } else if (shape[k] == '{') {
            // For a group that is not closed, shapeGroupEnd gives the shape's size: the rest of
            // the shape then counts as the group, and k = end + 1 lies past the end, where the
            // loop stops.
            const std::size_t end = shapeGroupEnd(shape, k);
            const std::vector<std::string_view> parts =
                alternatives(shape.substr(k + 1, end - k - 1));
            // A group without a bar is the name of a value, and one with a bar is a choice of
            // texts. A name cannot be misspelt noticeably here: an unknown one becomes ".+" and
            // matches too much instead of failing.
            if (parts.size() == 1) {
                pattern += isNumber(parts.front()) ? "[0-9]+" : ".+";
            } else {
                // The parentheses keep the bars inside this group; without them "a|b" would split
                // the whole pattern in two. They are of the non-capturing kind because hasShape
                // asks only whether the line matches.
                pattern += "(?:";
                for (std::size_t p = 0; p < parts.size(); ++p) {
                    if (p > 0) pattern += '|';
                    appendPattern(pattern, parts[p]);
                }
                pattern += ')';
            }
            k = end + 1;
        } else {
            // The search starts at k + 1, so the character at k is taken even when it is a lone
            // dot or a quote that opens no value, and the loop moves on at each turn. With
            // "cells.h" the first piece is "cells" and the next ".h", whose dot is then escaped.
            // std::min turns "not found" into the end of the shape.
            const std::size_t next = std::min(shape.find_first_of("{.'", k + 1), shape.size());
            pattern += escaped(shape.substr(k, next - k));
            k = next;
        }
    }
}

}  // namespace

// The index of the brace that closes the one at `open`, or the shape's size if there is none. For
// "{a{b}c}" and open = 0 it is 6, not the 4 of the inner group. `open` must be at an opening
// brace: started elsewhere, the count can reach 0 at a brace that belongs to another group.
std::size_t shapeGroupEnd(std::string_view shape, std::size_t open) {
    std::int32_t depth = 0;
    for (std::size_t k = open; k < shape.size(); ++k) {
        if (shape[k] == '{') ++depth;
        // The count goes down only when the character is a closing brace, since && does not
        // evaluate its right side otherwise.
        if (shape[k] == '}' && --depth == 0) return k;
    }
    return shape.size();
}

// Tells whether a printed line, without its newline, could have come from this shape. The newline
// must be off, because a dot in this grammar does not match one.
bool hasShape(std::string_view line, std::string_view shape) {
    std::string pattern;
    appendPattern(pattern, shape);
    // regex_match needs the whole line to fit, so text before or after the shape makes it false,
    // where a search would accept it. The expression is compiled again on each call, which is slow
    // next to the match of a short line; a loop over many lines pays that for each.
    return std::regex_match(line.begin(), line.end(), std::regex(pattern));
}

}  // namespace cellpack
