// SPDX-License-Identifier: MIT
#include "font/font_sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_GZIP_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

#include "base/hex.h"
#include "image/image_limits.h"
#include "unpack/rebuilt_drawing.h"
#include "unpack/rebuilt_model.h"

namespace cellpack {
namespace {

// FreeType's list of its errors, code and text, as fterrors.h gives it to
// whoever defines FT_ERRORDEF before including it.
struct ErrorText {
    int code;
    const char* text;
};

#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
const ErrorText kErrorTexts[] =
#include FT_ERRORS_H

    // FreeType's memory from the C heap, up to a bound: a hostile font that
    // asks for more fails with FreeType's out-of-memory error instead of
    // taking the machine's memory.
    constexpr std::size_t kMaxFreetypeMemory = std::size_t{1} << 30;

struct MemoryBudget {
    std::size_t used = 0;
};

// Each block carries its size before it, so that freeing it gives the
// budget back.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

void* allocateBlock(FT_Memory memory, long size) {
    auto* budget = static_cast<MemoryBudget*>(memory->user);
    const auto bytes = static_cast<std::size_t>(size);
    if (size <= 0 || bytes > kMaxFreetypeMemory - budget->used) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(bytes + kBlockHeader));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = bytes;
    budget->used += bytes;
    return block + kBlockHeader;
}

void freeBlock(FT_Memory memory, void* block) {
    if (block == nullptr) return;
    auto* budget = static_cast<MemoryBudget*>(memory->user);
    unsigned char* start = static_cast<unsigned char*>(block) - kBlockHeader;
    budget->used -= *reinterpret_cast<std::size_t*>(start);
    std::free(start);
}

void* reallocateBlock(FT_Memory memory, long, long newSize, void* block) {
    void* moved = allocateBlock(memory, newSize);
    if (moved == nullptr) return nullptr;
    if (block != nullptr) {
        const unsigned char* start = static_cast<unsigned char*>(block) - kBlockHeader;
        const std::size_t old = *reinterpret_cast<const std::size_t*>(start);
        std::copy_n(static_cast<const unsigned char*>(block),
                    std::min(old, static_cast<std::size_t>(newSize)),
                    static_cast<unsigned char*>(moved));
        freeBlock(memory, block);
    }
    return moved;
}

// "error 0x02 (unknown file format)"
std::string errorWords(FT_Error error) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string words = "error 0x";
    words += kDigits[(error >> 4) & 0xF];
    words += kDigits[error & 0xF];
    words += " (";
    words += freetypeErrorText(error);
    words += ")";
    return words;
}

FontRefusal ofFont(std::string words) {
    return FontRefusal{false, std::move(words)};
}

FontRefusal ofUsage(std::string words) {
    return FontRefusal{true, std::move(words)};
}

// One library of FreeType's default modules and one face, released
// together.
class Freetype {
public:
    Freetype() {
        memory_.user = &budget_;
        memory_.alloc = allocateBlock;
        memory_.free = freeBlock;
        memory_.realloc = reallocateBlock;
    }
    ~Freetype() {
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_Library(library_);
    }
    Freetype(const Freetype&) = delete;
    Freetype& operator=(const Freetype&) = delete;

    FT_Error start() {
        if (FT_Error error = FT_New_Library(&memory_, &library_)) return error;
        FT_Add_Default_Modules(library_);
        FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
        return FT_Property_Set(library_, "truetype", "interpreter-version", &interpreter);
    }

    FT_Error open(std::span<const std::uint8_t> file, FT_Long index) {
        if (face_ != nullptr) FT_Done_Face(face_);
        face_ = nullptr;
        return FT_New_Memory_Face(library_, file.data(), static_cast<FT_Long>(file.size()), index,
                                  &face_);
    }

    FT_Memory memory() { return &memory_; }
    FT_Face face() const { return face_; }

private:
    MemoryBudget budget_;
    FT_MemoryRec_ memory_{};
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Whether a gzip file holds a PCF font: the first bytes it inflates to.
// FT_Gzip_Uncompress fills what room it is given and says the rest did not
// fit, which for four bytes is all that is wanted.
bool gzipHoldsPcf(Freetype& freetype, std::span<const std::uint8_t> file) {
    FT_Byte start[4] = {};
    FT_ULong size = sizeof start;
    const FT_Error error = FT_Gzip_Uncompress(freetype.memory(), start, &size, file.data(),
                                              static_cast<FT_ULong>(file.size()));
    if (error != 0 && error != FT_Err_Array_Too_Large) return false;
    return start[0] == 1 && start[1] == 'f' && start[2] == 'c' && start[3] == 'p';
}

// The strikes' heights: "8, 12 and 16".
std::string strikeList(FT_Face face) {
    std::string list;
    for (FT_Int k = 0; k < face->num_fixed_sizes; ++k) {
        if (k > 0) list += k + 1 == face->num_fixed_sizes ? " and " : ", ";
        list += std::to_string(face->available_sizes[k].height);
    }
    return list;
}

// Sets the face to the size asked for.
std::optional<FontRefusal> setSize(FT_Face face, std::int32_t size) {
    if (FT_IS_SCALABLE(face)) {
        if (size == 0) return ofUsage("a scalable font needs --size=N, its size in pixels");
        if (FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)))
            return ofFont("FreeType cannot set its size to " + std::to_string(size) +
                          " pixels: " + errorWords(error));
        return std::nullopt;
    }
    if (face->num_fixed_sizes == 0) return ofFont("the font has neither outlines nor strikes");
    FT_Int strike = -1;
    if (size == 0 && face->num_fixed_sizes == 1) strike = 0;
    for (FT_Int k = 0; k < face->num_fixed_sizes && size != 0; ++k)
        if (face->available_sizes[k].height == size) strike = k;
    if (strike < 0) {
        const std::string strikes = strikeList(face);
        if (size == 0)
            return ofUsage("a bitmap font of several strikes needs --size=N, one of its heights: " +
                           strikes);
        return ofUsage("the font has no strike " + std::to_string(size) + " pixels high; " +
                       (face->num_fixed_sizes == 1 ? "its one strike is " : "its strikes are ") +
                       strikes + " pixels high");
    }
    if (FT_Error error = FT_Select_Size(face, strike))
        return ofFont("FreeType cannot select its strike: " + errorWords(error));
    return std::nullopt;
}

// One code's glyph as rendered: its bitmap's place from the pen's origin
// and its levels, row by row.
struct Glyph {
    bool present = false;
    bool ink = false;
    std::int32_t left = 0;  // bitmap_left
    std::int32_t top = 0;   // bitmap_top
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::int32_t advance = 0;
    std::vector<std::uint8_t> levels;
};

// The coverage (0 to 255) of pixel x of a row of `bitmap`.
std::int32_t coverageAt(const FT_Bitmap& bitmap, const unsigned char* row, std::uint32_t x) {
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            return (row[x / 8] >> (7 - x % 8) & 1) != 0 ? 255 : 0;
        case FT_PIXEL_MODE_GRAY2:
            return (row[x / 4] >> (6 - 2 * (x % 4)) & 3) * 85;
        case FT_PIXEL_MODE_GRAY4:
            return (row[x / 2] >> (4 - 4 * (x % 2)) & 15) * 17;
        case FT_PIXEL_MODE_BGRA:
            return row[4 * x + 3];  // its alpha
        default: {
            // Gray of num_grays levels, 256 as FreeType renders them.
            const std::int32_t top = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            return std::min<std::int32_t>(row[x], top) * 255 / top;
        }
    }
}

// The levels of the slot's bitmap: a set bit is level 3, a coverage goes
// by levelOfCoverage.
void readLevels(const FT_Bitmap& bitmap, Glyph& glyph) {
    glyph.width = static_cast<std::int32_t>(bitmap.width);
    glyph.rows = static_cast<std::int32_t>(bitmap.rows);
    glyph.levels.assign(static_cast<std::size_t>(bitmap.width) * bitmap.rows, 0);
    // A damaged font can give a glyph a size but no pixels: it has no ink.
    if (bitmap.buffer == nullptr) return;
    // The pitch goes from one row to the one below; when it is negative the
    // rows lie bottom row first, and the top row is the last in memory.
    const unsigned char* top =
        bitmap.pitch >= 0 ? bitmap.buffer
                          : bitmap.buffer - static_cast<std::ptrdiff_t>(bitmap.pitch) *
                                                (static_cast<std::ptrdiff_t>(bitmap.rows) - 1);
    for (std::uint32_t y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = top + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (std::uint32_t x = 0; x < bitmap.width; ++x) {
            const std::int32_t level = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                           ? (coverageAt(bitmap, row, x) != 0 ? 3 : 0)
                                           : levelOfCoverage(coverageAt(bitmap, row, x));
            glyph.levels[static_cast<std::size_t>(y) * bitmap.width + x] =
                static_cast<std::uint8_t>(level);
            if (level != 0) glyph.ink = true;
        }
    }
}

// A glyph's bitmap larger than this is refused before it is copied: a cell
// holds at most 255 x 255 pixels, and the sheet's side 65535.
constexpr std::uint32_t kMaxGlyphSide = 4096;

std::optional<FontRefusal> renderGlyph(FT_Face face, std::int32_t code, std::int32_t levels,
                                       Glyph& glyph) {
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (index == 0) return std::nullopt;
    glyph.present = true;
    const FT_Int32 target = levels == 2 ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    if (FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | target))
        return ofFont("FreeType cannot load the glyph of " + unicodeName(code) + ": " +
                      errorWords(error));
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
        const FT_Render_Mode mode = levels == 2 ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
        if (FT_Error error = FT_Render_Glyph(slot, mode))
            return ofFont("FreeType cannot render the glyph of " + unicodeName(code) + ": " +
                          errorWords(error));
    }
    if (slot->bitmap.width > kMaxGlyphSide || slot->bitmap.rows > kMaxGlyphSide)
        return ofFont("the glyph of " + unicodeName(code) + " is " +
                      std::to_string(slot->bitmap.width) + " x " +
                      std::to_string(slot->bitmap.rows) + " pixels, more than a sheet can hold");
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = static_cast<std::int32_t>(slot->advance.x >> 6);
    readLevels(slot->bitmap, glyph);
    return std::nullopt;
}

// The common cell, from the pen's origin: x from left to right, y from
// top down to bottom (y up).
struct CellFrame {
    std::int64_t left = 0;
    std::int64_t right = 0;
    std::int64_t top = 0;
    std::int64_t bottom = 0;
};

// Widens `frame` to hold `glyph`, which has ink; `any` says whether an
// earlier glyph had.
void include(CellFrame& frame, bool& any, const Glyph& glyph) {
    const std::int64_t right = std::int64_t{glyph.left} + glyph.width;
    const std::int64_t bottom = std::int64_t{glyph.top} - glyph.rows;
    if (!any) {
        frame = {std::min<std::int64_t>(0, glyph.left), right, glyph.top, bottom};
        any = true;
        return;
    }
    frame.left = std::min<std::int64_t>(frame.left, glyph.left);
    frame.right = std::max(frame.right, right);
    frame.top = std::max<std::int64_t>(frame.top, glyph.top);
    frame.bottom = std::min(frame.bottom, bottom);
}

// The box that holds every glyph with ink; without any, a cell as wide as
// the widest advance and as high as a line, its baseline at the ascender.
CellFrame frameOf(const std::vector<Glyph>& glyphs, FT_Face face) {
    CellFrame frame;
    bool any = false;
    for (const Glyph& glyph : glyphs)
        if (glyph.ink) include(frame, any, glyph);
    if (any) return frame;
    std::int64_t advance = 1;
    for (const Glyph& glyph : glyphs) advance = std::max<std::int64_t>(advance, glyph.advance);
    const std::int64_t height = std::max<std::int64_t>(1, face->size->metrics.height >> 6);
    const std::int64_t ascender =
        std::clamp<std::int64_t>(face->size->metrics.ascender >> 6, 0, height);
    return {0, advance, ascender, ascender - height};
}

// The cells in the order of the codes, 16 a row, 15 above 240 codes.
std::int32_t gridColumns(std::size_t codes) {
    if (codes > 240) return 15;
    return static_cast<std::int32_t>(std::min<std::size_t>(codes, 16));
}

// Whether the sheet of `count` cells of `frame` keeps to the limits of
// every sheet; the refusal says why not.
std::optional<FontRefusal> checkSheetSize(const CellFrame& frame, std::int32_t count) {
    const std::int64_t width = frame.right - frame.left;
    const std::int64_t height = frame.top - frame.bottom;
    const std::int32_t columns = gridColumns(static_cast<std::size_t>(count));
    const std::int32_t rows = (count + columns - 1) / columns;
    const std::int64_t sheetWidth = columns * (width + 1) + 1;
    const std::int64_t sheetHeight = std::max<std::int64_t>(rows * (height + 1) + 1, 5);
    if (Status fits = checkImageLimits(sheetWidth, sheetHeight); !fits)
        return ofFont("its glyphs' cells of " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels make a sheet too large: " + fits.error());
    return std::nullopt;
}

std::variant<RenderedFont, FontRefusal> layOut(const std::vector<Glyph>& glyphs,
                                               const FontRequest& request, FT_Face face) {
    const CellFrame frame = frameOf(glyphs, face);
    const std::int64_t width = frame.right - frame.left;
    const std::int64_t height = frame.top - frame.bottom;
    const std::int32_t columns = gridColumns(glyphs.size());
    const auto count = static_cast<std::int32_t>(glyphs.size());
    const std::int32_t rows = (count + columns - 1) / columns;
    if (std::optional<FontRefusal> refused = checkSheetSize(frame, count)) return *refused;

    RenderedFont font;
    const SheetPlan plan = planGrid(columns, rows, static_cast<std::int32_t>(width),
                                    static_cast<std::int32_t>(height));
    const SheetModel model = plannedModel(plan, request.key);
    std::vector<DrawnCell> cells;
    for (std::int32_t k = 0; k < count; ++k) {
        const Glyph& glyph = glyphs[static_cast<std::size_t>(k)];
        if (!glyph.ink) continue;
        DrawnCell cell;
        cell.index = k;
        cell.left = static_cast<std::int32_t>(glyph.left - frame.left);
        cell.top = static_cast<std::int32_t>(frame.top - glyph.top);
        cell.width = glyph.width;
        cell.height = glyph.rows;
        cell.codes = glyph.levels;
        for (std::uint8_t& code : cell.codes)
            if (code == 0) code = kEmptyPixel;
        cells.push_back(std::move(cell));
    }
    font.sheet.bitmap = drawSheetPixels(model, cells);

    TextMetrics& metrics = font.metrics;
    metrics.originX = static_cast<std::int32_t>(-frame.left);
    metrics.baseline = static_cast<std::int32_t>(frame.top);
    metrics.lineHeight = static_cast<std::int32_t>(face->size->metrics.height >> 6);
    metrics.cellWidth = static_cast<std::int32_t>(width);
    metrics.cellHeight = static_cast<std::int32_t>(height);
    metrics.codes = request.codes;
    for (const Glyph& glyph : glyphs) metrics.advances.push_back(glyph.advance);
    return font;
}

// The face's map of codes to glyphs: Unicode's, or its own with a warning.
void chooseCharmap(FT_Face face, std::vector<DecoderWarning>& warnings) {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return;
    if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    warnings.emplace_back(std::in_place_type<NoUnicodeMap>);
}

std::variant<RenderedFont, FontRefusal> renderFace(FT_Face face, const FontRequest& request) {
    std::vector<DecoderWarning> warnings;
    chooseCharmap(face, warnings);
    if (std::optional<FontRefusal> refused = setSize(face, request.size)) return *refused;
    std::vector<Glyph> glyphs(request.codes.size());
    MissingGlyphs missing;
    missing.asked = static_cast<std::int32_t>(request.codes.size());
    // The cell grows with every glyph; once the sheet it makes would be
    // too large, the rest need not be rendered, nor held.
    CellFrame frame;
    bool any = false;
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        if (std::optional<FontRefusal> refused =
                renderGlyph(face, request.codes[k], request.levels, glyphs[k]))
            return *refused;
        if (request.advancesWritten && (glyphs[k].advance < 0 || glyphs[k].advance > kMaxAdvance))
            return ofFont("the advance of " + unicodeName(request.codes[k]) + " is " +
                          std::to_string(glyphs[k].advance) +
                          " pixels, but the metrics of C output and --metrics hold advances of 0 "
                          "to " +
                          std::to_string(kMaxAdvance));
        if (!glyphs[k].present) missing.codes.push_back(request.codes[k]);
        if (!glyphs[k].ink) continue;
        include(frame, any, glyphs[k]);
        if (std::optional<FontRefusal> refused =
                checkSheetSize(frame, static_cast<std::int32_t>(glyphs.size())))
            return *refused;
    }
    if (!missing.codes.empty()) warnings.emplace_back(std::move(missing));
    std::variant<RenderedFont, FontRefusal> laid = layOut(glyphs, request, face);
    if (RenderedFont* font = std::get_if<RenderedFont>(&laid))
        font->sheet.warnings = std::move(warnings);
    return laid;
}

}  // namespace

std::string_view freetypeErrorText(int code) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.text == nullptr) break;
        if (entry.code == code) return entry.text;
    }
    return "an error FreeType does not name";
}

std::string freetypeVersion() {
    return std::to_string(FREETYPE_MAJOR) + "." + std::to_string(FREETYPE_MINOR) + "." +
           std::to_string(FREETYPE_PATCH);
}

std::variant<RenderedFont, FontRefusal> renderFont(std::span<const std::uint8_t> file,
                                                   std::string_view formatName,
                                                   const FontRequest& request) {
    Freetype freetype;
    if (FT_Error error = freetype.start())
        return ofFont("FreeType cannot start: " + errorWords(error));
    if (formatName == "gzip" && !gzipHoldsPcf(freetype, file))
        return ofFont(
            "a gzip file that holds no PCF font (cellpack reads a gzip-compressed font "
            "only if it is a PCF)");
    // Index -1 opens nothing but tells how many faces there are.
    if (FT_Error error = freetype.open(file, -1))
        return ofFont("FreeType refuses it: " + errorWords(error));
    const FT_Long faces = freetype.face()->num_faces;
    if (request.face >= faces)
        return ofUsage("--face=" + std::to_string(request.face) + ", but the font holds " +
                       (faces == 1 ? std::string("one face (0)")
                                   : std::to_string(faces) + " faces (0 to " +
                                         std::to_string(faces - 1) + ")"));
    if (FT_Error error = freetype.open(file, request.face))
        return ofFont("FreeType refuses it: " + errorWords(error));
    return renderFace(freetype.face(), request);
}

}  // namespace cellpack
