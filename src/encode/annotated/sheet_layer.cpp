// SPDX-License-Identifier: MIT
#include "encode/annotated/sheet_layer.h"

#include <algorithm>
#include <cstring>

namespace cellpack::annotated {
namespace {

// Open addressing over four times the largest palette, so that a lookup
// nearly always ends at its first slot.
constexpr std::uint32_t kSlotBits = 10;
// The mask serves two ends: it wraps a probe from slot 1023 back to 0, and plus one it sizes the
// arrays of ColourSlots.
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;

std::uint32_t slotOf(Colour colour) {
    // The product wraps at 32 bits and its top 10 bits pick the slot, so the result is already
    // within 0 to 1023. Colour 1, for one, gives 0x9E3779B1 >> 22 = 632.
    return (colour * 0x9E3779B1u) >> (32 - kSlotBits);
}

// The roles stand first in the palette, in their own order, so a role's value is its palette
// index.
std::uint8_t entry(Role role) {
    return static_cast<std::uint8_t>(role);
}

std::uint8_t push(SheetPalette& palette, Colour colour) {
    // The caller has made sure there is room: with at most 256 entries the last index is 255,
    // which still fits the byte.
    palette.palette.push_back(colour);
    return static_cast<std::uint8_t>(palette.palette.size() - 1);
}

// Gives `colour`, met for the first time, its palette entries; false when
// they do not fit.
bool addColour(SheetPalette& palette, Colour colour) {
    const std::size_t entries = isOpaque(colour) ? 1 : colour == kTransparent ? 0 : 2;
    // Tested before anything is pushed, so a refused colour leaves the palette as it was. At 255
    // entries an opaque colour still fits, while one that needs two entries does not (257).
    if (palette.palette.size() + entries > 256) return false;
    std::uint8_t light = entry(Role::CheckerLight);
    if (entries == 1) {
        light = push(palette, colour);
        palette.onDark[light] = light;
    } else if (entries == 2) {
        light = push(palette, shownOver(colour, kCheckerLight));
        // Only the light entry gets an onDark value. The dark entry's own is left alone, since the
        // indexes written for the sheet hold light entries only.
        palette.onDark[light] = push(palette, shownOver(colour, kCheckerDark));
    }
    // colours and onLight grow together: shadesOf relies on equal positions, and addSlot on the
    // newest entry being last.
    palette.colours.push_back(colour);
    palette.onLight.push_back(light);
    return true;
}

// The arrays start uninitialised, so they must be filled before the first lookup; kOutsideImage in
// colours marks a slot as free.
struct ColourSlots {
    std::array<Colour, kSlotMask + 1> colours;
    std::array<std::uint8_t, kSlotMask + 1> entries;
};

// The slot of a colour not yet in `slots`, filled; false when the palette
// is full.
bool addSlot(ColourSlots& slots, std::uint32_t slot, Colour colour, SheetPalette& palette) {
    if (!addColour(palette, colour)) return false;
    slots.colours[slot] = colour;
    slots.entries[slot] = palette.onLight.back();
    return true;
}

std::uint64_t load64(const Colour* pixels) {
    std::uint64_t two;
    // Copied rather than read through a cast pointer, as a pixel need not lie on an 8-byte
    // boundary.
    std::memcpy(&two, pixels, sizeof two);
    return two;
}

// Writes `index` for the run of `colour` that starts at x, four pixels a
// step while they last; answers where the run ends.
std::int32_t fillRun(const Colour* pixels, std::uint8_t* row, std::int32_t x, std::int32_t width,
                     Colour colour, std::uint8_t index) {
    // The caller has already read this pixel, so it is written untested. That also moves x on by
    // at least one, which lets the caller's loop end.
    row[x++] = index;
    // Both halves are the same colour, so the comparison holds in either byte order.
    const std::uint64_t two = std::uint64_t{colour} << 32 | colour;
    const std::uint32_t four = index * 0x01010101u;
    // The bound keeps both loads inside the row. For a run filling a row of 11 pixels, x goes from
    // 1 to 5 to 9, and the loop below writes the last two.
    while (x + 4 <= width && load64(pixels + x) == two && load64(pixels + x + 2) == two) {
        std::memcpy(row + x, &four, sizeof four);
        x += 4;
    }
    while (x < width && pixels[x] == colour) row[x++] = index;
    return x;
}

struct IndexSource {
    const SheetPalette& palette;
    const std::uint8_t* indexes;
    std::size_t stride;

    const std::uint8_t* row(std::int32_t y) const {
        return indexes + static_cast<std::size_t>(y) * stride;
    }
    Shades<std::uint8_t> shades(const std::uint8_t* row, std::int32_t x) const {
        return {row[x], palette.onDark[row[x]]};
    }
};

struct RgbaSource {
    const Bitmap& sheet;

    const Colour* row(std::int32_t y) const { return rowPixels(sheet, y); }
    Shades<std::uint32_t> shades(const Colour* row, std::int32_t x) const {
        const Colour colour = row[x];
        // An opaque colour needs no blending, and its equal shades tell buildRow to fill the block
        // in one go.
        if (isOpaque(colour)) {
            const std::uint32_t pixel = rgbaPixel(colour);
            return {pixel, pixel};
        }
        return rgbaShades(colour);
    }
};

// One picture row of a sheet row, on the checkerboard row of `parity`;
// answers whether any pixel of it shows the checkerboard.
template <class Pixel, class Source, class Row>
bool buildRow(Pixel* out, Row row, std::int32_t width, std::int32_t scale,
              const std::uint8_t* columnParity, std::uint8_t parity, const Source& source) {
    bool checkered = false;
    if (scale == 1) {
        for (std::int32_t x = 0; x < width; ++x) {
            const Shades<Pixel> shades = source.shades(row, x);
            checkered |= shades.onLight != shades.onDark;
            // A square is dark where the column's and the row's parities differ, so the square at
            // the sheet's top left corner is light.
            out[x] = (columnParity[x] ^ parity) != 0 ? shades.onDark : shades.onLight;
        }
        return checkered;
    }
    for (std::int32_t x = 0; x < width; ++x) {
        const Shades<Pixel> shades = source.shades(row, x);
        Pixel* block = out + static_cast<std::size_t>(x) * static_cast<std::size_t>(scale);
        if (shades.onLight == shades.onDark) {
            std::fill_n(block, scale, shades.onLight);
            continue;
        }
        checkered = true;
        // A block may straddle two squares, so each of its columns looks up its own parity. At
        // scale 3 with squares of 4, the second block covers columns 3 to 5, with parities 0, 1,
        // 1.
        const std::uint8_t* parities = columnParity + (block - out);
        for (std::int32_t k = 0; k < scale; ++k)
            block[k] = (parities[k] ^ parity) != 0 ? shades.onDark : shades.onLight;
    }
    return checkered;
}

// Columns count from the sheet's left edge, not the picture's. With squares of 4, columns 0 to 3
// give 0, 4 to 7 give 1, and 8 to 11 give 0 again.
std::vector<std::uint8_t> columnParities(const PictureLayout& layout) {
    std::vector<std::uint8_t> parities(static_cast<std::size_t>(layout.sheetWidth));
    for (std::int32_t px = 0; px < layout.sheetWidth; ++px)
        parities[static_cast<std::size_t>(px)] =
            static_cast<std::uint8_t>(px / layout.checkerSquare & 1);
    return parities;
}

std::uint8_t rowParity(const PictureLayout& layout, std::int32_t py) {
    return static_cast<std::uint8_t>(py / layout.checkerSquare & 1);
}

// Each sheet row is built once for its first picture row; the others copy
// it, or are built again where the checkerboard's row changes under a row
// that shows it.
template <class Pixel, class Source>
void drawLayer(Canvas<Pixel>& canvas, const PictureLayout& layout, std::int32_t width,
               std::int32_t height, const Source& source) {
    const std::int32_t scale = layout.scale;
    const std::vector<std::uint8_t> parities = columnParities(layout);
    // Copies take the layout's width while buildRow writes width * scale pixels, so the two must
    // agree.
    const std::size_t rowBytes = static_cast<std::size_t>(layout.sheetWidth) * sizeof(Pixel);
    for (std::int32_t y = 0; y < height; ++y) {
        const auto row = source.row(y);
        const Pixel* built = nullptr;
        std::uint8_t builtParity = 0;
        bool checkered = false;
        for (std::int32_t r = 0; r < scale; ++r) {
            const std::int32_t py = y * scale + r;
            const std::uint8_t parity = rowParity(layout, py);
            Pixel* out = canvas.row(layout.sheetTop + py) + layout.sheetLeft;
            // At scale 6 with squares of 4, the first sheet row covers picture rows 0 to 5, and
            // the parity changes at row 4. If it shows the checkerboard it is built at rows 0 and
            // 4 and copied for the rest; if not, it is built once.
            if (built != nullptr && (!checkered || parity == builtParity)) {
                std::memcpy(out, built, rowBytes);
                continue;
            }
            checkered = buildRow(out, row, width, scale, parities.data(), parity, source);
            built = out;
            builtParity = parity;
        }
    }
}

// At scale 1 the indexes are the sheet area already: only the pixels that
// show the checkerboard change, on its dark squares.
void darkenSquares(Canvas<std::uint8_t>& canvas, const PictureLayout& layout,
                   const SheetPalette& palette) {
    const std::vector<std::uint8_t> parities = columnParities(layout);
    for (std::int32_t y = 0; y < layout.sheetHeight; ++y) {
        if (palette.checkered[static_cast<std::size_t>(y)] == 0) continue;
        const std::uint8_t parity = rowParity(layout, y);
        std::uint8_t* out = canvas.row(layout.sheetTop + y) + layout.sheetLeft;
        // Opaque entries map to themselves, so they need no test here. Each pixel must pass
        // through onDark only once, because a blended colour's dark entry has no mapping of its
        // own.
        for (std::int32_t x = 0; x < layout.sheetWidth; ++x)
            if ((parities[static_cast<std::size_t>(x)] ^ parity) != 0)
                out[x] = palette.onDark[out[x]];
    }
}

}  // namespace

Shades<std::uint8_t> SheetPalette::shadesOf(Colour colour) const {
    const auto found = std::find(colours.begin(), colours.end(), colour);
    // A colour the sheet does not hold has no entry, so it is shown as the frame's colour on both
    // squares.
    if (found == colours.end()) return {entry(Role::Frame), entry(Role::Frame)};
    const std::uint8_t light = onLight[static_cast<std::size_t>(found - colours.begin())];
    return {light, onDark[light]};
}

bool indexSheet(const Bitmap& sheet, const std::array<Colour, kRoleCount>& roles, std::uint8_t* out,
                std::size_t stride, SheetPalette& palette) {
    // Only the palette itself is replaced here; colours and onLight are appended to, so the caller
    // passes a SheetPalette not used before.
    palette.palette.assign(roles.begin(), roles.end());
    for (std::size_t role = 0; role < roles.size(); ++role)
        palette.onDark[role] = static_cast<std::uint8_t>(role);
    // Must follow the loop that maps every role to itself. It is what turns a transparent pixel,
    // indexed as CheckerLight, dark on the dark squares.
    palette.onDark[entry(Role::CheckerLight)] = entry(Role::CheckerDark);
    palette.checkered.assign(static_cast<std::size_t>(sheet.height), 0);
    ColourSlots slots;
    slots.colours.fill(kOutsideImage);  // no pixel has this value
    slots.entries.fill(0);
    const std::int32_t width = sheet.width;
    for (std::int32_t y = 0; y < sheet.height; ++y) {
        const Colour* pixels = rowPixels(sheet, y);
        std::uint8_t* row = out + static_cast<std::size_t>(y) * stride;
        Colour alphas = 0;
        // Sheets are drawn in runs of one colour (44 pixels on average on
        // the benchmark sheet), so each run costs one lookup.
        for (std::int32_t x = 0; x < width;) {
            const Colour colour = pixels[x];
            alphas |= colour;
            std::uint32_t slot = slotOf(colour);
            // The palette fills up long before the 1024 slots do, so the probe always reaches
            // either the colour or a free slot.
            while (slots.colours[slot] != colour) {
                if (slots.colours[slot] == kOutsideImage) {
                    // On this failure the palette and the rows at out are only partly written, and
                    // not to be drawn from.
                    if (!addSlot(slots, slot, colour, palette)) return false;
                    break;
                }
                slot = (slot + 1) & kSlotMask;
            }
            x = fillRun(pixels, row, x, width, colour, slots.entries[slot]);
        }
        palette.checkered[static_cast<std::size_t>(y)] = !isOpaque(alphas);
    }
    return true;
}

Shades<std::uint32_t> rgbaShades(Colour colour) {
    return {rgbaPixel(shownOver(colour, kCheckerLight)),
            rgbaPixel(shownOver(colour, kCheckerDark))};
}

void drawSheetLayer(Canvas<std::uint8_t>& canvas, const PictureLayout& layout,
                    const SheetPalette& palette, const std::uint8_t* indexes, std::size_t stride,
                    std::int32_t sheetWidth, std::int32_t sheetHeight) {
    // Here indexes and stride go unread: the canvas's sheet area must already hold what indexSheet
    // wrote.
    if (layout.scale == 1) {
        darkenSquares(canvas, layout, palette);
        return;
    }
    drawLayer(canvas, layout, sheetWidth, sheetHeight, IndexSource{palette, indexes, stride});
}

void drawSheetLayer(Canvas<std::uint32_t>& canvas, const PictureLayout& layout,
                    const Bitmap& sheet) {
    // Scale 1 needs no case of its own, since the pixels are read from the sheet and not from the
    // canvas.
    drawLayer(canvas, layout, sheet.width, sheet.height, RgbaSource{sheet});
}

}  // namespace cellpack::annotated
