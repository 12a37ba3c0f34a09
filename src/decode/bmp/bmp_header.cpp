// SPDX-License-Identifier: MIT
#include "decode/bmp/bmp_header.h"

#include <algorithm>
#include <cstring>

#include "decode/bmp/bmp_colours.h"
#include "image/image_limits.h"
#include "image/message_text.h"

namespace cellpack::bmp {
namespace {

// Turns the leading bytes of a BMP file into a checked description of its pixels, in stages that
// must run in order. readBmpHeader copies the stated fields with little judgement, describeImage
// validates them and derives the layout from the headers alone, and checkFileSize then compares
// that layout with the real file size. The pixelBytes field stays 0 until that last stage fills it
// in. fileBytesUsedAtMost works straight from the raw header, so it has to tolerate values that
// describeImage would refuse. Every refusal travels back as an error message in a Result or
// Status.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kLargestHeader = 124;

// The exact Windows sizes are matched first because 40, 52 and 56 also lie in the 16 to 64 range
// below. A size of 64 or 20 therefore becomes Os2Extended, while 40 never does. No accepted size
// is under 12 or over 124, and readBmpHeader relies on both bounds.
bool formOfHeaderSize(std::uint32_t size, HeaderForm& form) {
    switch (size) {
        case 12:
            form = HeaderForm::Os2Core;
            return true;
        case 40:
        case 52:
        case 56:
        case 108:
        case 124:
            form = HeaderForm::Windows;
            return true;
        default:
            break;
    }
    if (size >= 16 && size <= 64) {
        form = HeaderForm::Os2Extended;
        return true;
    }
    return false;
}

// Both sizes are unsigned 16-bit values, so an image with this header is never top-down.
// Compression and colorsUsed keep their zero defaults, which select uncompressed pixels and a full
// palette.
void readCoreFields(ByteCursor& fields, BmpHeader& header) {
    header.width = fields.u16();
    header.height = fields.u16();
    header.planes = fields.u16();
    header.bitCount = fields.u16();
}

// The fields shared by OS/2 2.x and Windows headers; a short OS/2 2.x header
// leaves the missing ones zero, which is what they mean when absent.
void readInfoFields(ByteCursor& fields, BmpHeader& header) {
    header.width = fields.i32();
    header.height = fields.i32();
    header.planes = fields.u16();
    header.bitCount = fields.u16();
    header.compression = fields.u32();
    // Skipped fields must still be read, since each read moves the cursor on to the next field.
    fields.u32();  // image size: describes the file, not trusted
    fields.u32();  // horizontal resolution
    fields.u32();  // vertical resolution
    header.colorsUsed = fields.u32();
    fields.u32();  // colours important
    // The fields above end at byte 40 of the header, so the masks fill bytes 40 to 51 and the
    // alpha mask bytes 52 to 55. The form is tested too, because an Os2Extended header can be as
    // long without holding masks there.
    if (header.form == HeaderForm::Windows && header.headerSize >= 52)
        for (std::uint32_t& mask : header.masks) mask = fields.u32();
    if (header.form == HeaderForm::Windows && header.headerSize >= 56)
        header.alphaMask = fields.u32();
}

bool isBitFields(std::uint32_t compression) {
    return compression == kCompressionBitFields || compression == kCompressionAlphaBitFields;
}

// Masks stored after the header rather than in it.
std::uint32_t trailingMaskBytes(const BmpHeader& header) {
    if (header.form != HeaderForm::Windows || !isBitFields(header.compression)) return 0;
    const bool alpha = header.compression == kCompressionAlphaBitFields;
    if (header.headerSize == 40) return alpha ? 16 : 12;
    if (header.headerSize == 52 && alpha) return 4;
    return 0;
}

// The alpha bits of a 16- or 32-bit pixel: the file's own alpha mask when it
// gives one apart from the colour masks, else the fourth byte of a plain
// 32-bit pixel, where many programs store alpha. Bits that masks leave
// unused are not alpha.
std::uint32_t alphaBits(const BmpHeader& header, const ImageLayout& layout) {
    const bool wide =
        layout.format == PixelFormat::Rgb32 || layout.format == PixelFormat::BitFields32;
    if (!wide && layout.format != PixelFormat::BitFields16) return 0;
    const std::uint32_t colourBits = layout.masks[0] | layout.masks[1] | layout.masks[2];
    // A 16-bit pixel has no upper half, so mask bits above the low 16 are dropped before the test
    // for zero.
    const std::uint32_t alpha = header.alphaMask & (wide ? 0xFFFFFFFFu : 0xFFFFu);
    // A mask that shares even one bit with a colour counts as no alpha at all, and the fourth-byte
    // fallback below is not tried either.
    if (alpha != 0) return (alpha & colourBits) == 0 ? alpha : 0;
    return wide && header.compression == kCompressionNone ? 0xFF000000u : 0;
}

std::string compressionName(const BmpHeader& header) {
    const std::uint32_t c = header.compression;
    if (header.form == HeaderForm::Os2Extended) {
        if (c == 3) return "Huffman 1D";
        if (c == 4) return "RLE24";
    }
    // Codes 3 and 4 have two meanings, and outside Os2Extended headers the bit count decides. Bit
    // fields need 16 or 32 bits per pixel, so code 3 with 1 bit cannot mean them.
    if (c == 3 && header.bitCount == 1) return "Huffman 1D";
    if (c == 4 && header.bitCount == 24) return "RLE24";
    switch (c) {
        case 0:
            return "none";
        case 1:
            return "RLE8";
        case 2:
            return "RLE4";
        case 3:
            return "bit fields";
        case 4:
            return "JPEG";
        case 5:
            return "PNG";
        case 6:
            return "alpha bit fields";
        case 11:
            return "CMYK";
        case 12:
            return "CMYK RLE8";
        case 13:
            return "CMYK RLE4";
        default:
            return "unknown";
    }
}

std::string unsupportedCompression(const BmpHeader& header) {
    return "unsupported compression " + std::to_string(header.compression) + " (" +
           compressionName(header) + ")";
}

std::string bitCountError(const BmpHeader& header) {
    if (header.bitCount == 64) return "64 bits per pixel are not supported";
    return "unsupported bit count " + std::to_string(header.bitCount);
}

// Decides the pixel format from the compression and the bit count.
Result<PixelFormat> choosePixelFormat(const BmpHeader& header) {
    const std::uint32_t c = header.compression;
    const std::uint16_t bits = header.bitCount;
    const bool os2Meaning = header.form == HeaderForm::Os2Extended;
    if (c == kCompressionNone) {
        switch (bits) {
            case 1:
            case 2:
            case 4:
            case 8:
                return PixelFormat::Indexed;
            case 16:
                return PixelFormat::BitFields16;
            case 24:
                return PixelFormat::Rgb24;
            case 32:
                return PixelFormat::Rgb32;
            default:
                return fail(bitCountError(header));
        }
    }
    if (c == kCompressionRle8 || c == kCompressionRle4) {
        const std::uint16_t needed = c == kCompressionRle8 ? 8 : 4;
        if (bits != needed)
            return fail("compression " + std::to_string(c) + " (" + compressionName(header) +
                        ") needs " + std::to_string(needed) + " bits per pixel, not " +
                        std::to_string(bits));
        return c == kCompressionRle8 ? PixelFormat::Rle8 : PixelFormat::Rle4;
    }
    // Code 3 in an Os2Extended header, or with 1 bit per pixel, is Huffman data, so it must skip
    // this branch to be reported under that name.
    if (isBitFields(c) && !os2Meaning && !(c == 3 && bits == 1)) {
        if (bits == 16) return PixelFormat::BitFields16;
        if (bits == 32) return PixelFormat::BitFields32;
        if (bits == 64) return fail(bitCountError(header));
        return fail("compression " + std::to_string(c) + " (" + compressionName(header) +
                    ") needs 16 or 32 bits per pixel, not " + std::to_string(bits));
    }
    return fail(unsupportedCompression(header));
}

Status checkSize(const BmpHeader& header) {
    if (header.width <= 0)
        return fail("image width " + std::to_string(header.width) + " is not positive");
    if (header.height == 0) return fail("image height is 0");
    const std::int64_t width = header.width;
    // Widened before negating, because the positive counterpart of -2147483648 does not fit in 32
    // bits.
    const std::int64_t height = header.height < 0 ? -std::int64_t{header.height} : header.height;
    return checkImageLimits(width, height);
}

std::string missingBytes(std::uint64_t missing, std::uint64_t needed) {
    return "truncated pixel data: " + groupDigits(missing) + " of " +
           countOf(needed, "byte", "bytes") + " missing";
}

// Must pass before placePalette, which subtracts headersEnd from pixelOffset in unsigned
// arithmetic and would wrap to a huge palette room otherwise.
Status checkPixelOffset(const BmpHeader& header) {
    if (header.pixelOffset < header.headersEnd)
        return fail("pixel data offset " + groupDigits(header.pixelOffset) +
                    " lies inside the headers, which end at byte " +
                    groupDigits(header.headersEnd));
    return {};
}

// The palette sits between the headers and the pixels. Its declared length
// is trimmed to what the bit depth can index and to what fits before the
// pixel data.
void placePalette(const BmpHeader& header, ImageLayout& layout) {
    if (layout.format != PixelFormat::Indexed && layout.format != PixelFormat::Rle8 &&
        layout.format != PixelFormat::Rle4)
        return;
    layout.paletteOffset = header.headersEnd;
    layout.paletteEntrySize = header.form == HeaderForm::Os2Core ? 3 : 4;
    // The formats let through above have at most 8 bits per pixel, so the shift gives at most 256.
    const std::uint32_t full = 1u << header.bitCount;
    std::uint32_t count = header.form == HeaderForm::Os2Core || header.colorsUsed == 0
                              ? full
                              : std::min(header.colorsUsed, full);
    // Whole entries only; leftover bytes are ignored. With 8 bits per pixel, headers ending at 54
    // and pixels at 118, the 64 bytes between hold 16 four-byte entries, so the count drops from
    // 256 to 16.
    const std::uint64_t room = (header.pixelOffset - header.headersEnd) /
                               static_cast<std::uint32_t>(layout.paletteEntrySize);
    if (room < count) count = static_cast<std::uint32_t>(room);
    layout.paletteCount = static_cast<std::int32_t>(count);
}

// The most bytes of RLE data an image of this size can use: every pixel a
// run of its own, an end of line on every row and an end of bitmap, with
// room to spare. A stream is read no further, however long the file.
std::uint64_t rleBytesAtMost(std::int64_t width, std::int64_t height) {
    // A 100 x 50 image gives 20000 + 200 + 4096 = 24296 bytes.
    return 4 * static_cast<std::uint64_t>(width * height) + 4 * static_cast<std::uint64_t>(height) +
           4096;
}

}  // namespace

std::uint64_t rleBytesAtLeast(const ImageLayout& layout) {
    const std::int64_t pixels = std::int64_t{layout.width} * layout.height;
    if (pixels <= kRlePixelAllowance) return 0;
    // Rounds up, so one pixel beyond the allowance, 1048577 in all, already demands 1025 bytes.
    return static_cast<std::uint64_t>((pixels + kRlePixelsPerByte - 1) / kRlePixelsPerByte);
}

Status checkPixelData(ImageLayout& layout, std::uint64_t fileSize) {
    // Needs pixelOffset to be no greater than fileSize, or the unsigned subtraction wraps;
    // checkPixelStart establishes that.
    const std::uint64_t available = fileSize - layout.pixelOffset;
    const bool rle = layout.format == PixelFormat::Rle8 || layout.format == PixelFormat::Rle4;
    if (rle) {
        layout.pixelBytes = std::min(available, rleBytesAtMost(layout.width, layout.height));
        if (available < rleBytesAtLeast(layout))
            return fail("RLE image of " + groupDigits(static_cast<std::uint64_t>(layout.width)) +
                        " x " + groupDigits(static_cast<std::uint64_t>(layout.height)) +
                        " pixels is far larger than its " + countOf(available, "byte", "bytes") +
                        " of compressed data can describe");
        return {};
    }
    // The last row's padding is not needed to read the image.
    const std::uint64_t needed =
        layout.stride * static_cast<std::uint64_t>(layout.height - 1) + layout.rowBytes;
    if (available < needed) return fail(missingBytes(needed - available, needed));
    layout.pixelBytes = needed;
    return {};
}

Result<BmpHeader> readBmpHeader(ByteCursor& in) {
    if (!in.has(1)) return fail("the file is empty");
    // The two signature bytes are read as one little-endian number, 'B' (0x42) being the low byte.
    // The length test comes first so that the read cannot run past the end.
    if (!in.has(2) || in.u16() != 0x4D42) return fail("not a BMP file (no 'BM' signature)");
    // The signature is already consumed, so 16 more bytes are needed: the other 12 of the file
    // header and the 4 of the image header's size field.
    if (!in.has(kFileHeaderSize + 4 - 2)) return fail("file too short for a BMP header");
    BmpHeader header;
    in.u32();  // file size: describes the file, not trusted
    in.u32();  // reserved, or an icon's hotspot in OS/2 files
    header.pixelOffset = in.u32();
    header.headerSize = in.u32();
    if (!formOfHeaderSize(header.headerSize, header.form))
        return fail("unknown BMP header size " + std::to_string(header.headerSize));
    // The size field counts itself and has been read, hence the 4 less. The size is at least 12
    // here, so the subtraction cannot wrap.
    if (!in.has(header.headerSize - 4)) return fail("file ends inside the BMP header");

    // Zero-filled and longer than any accepted header's remainder, with the cursor spanning all of
    // it. Reading fields that a short header lacks thus gives zeros instead of bytes that follow
    // the header.
    std::array<std::uint8_t, kLargestHeader> bytes{};
    std::memcpy(bytes.data(), in.here(), header.headerSize - 4);
    in.skip(header.headerSize - 4);
    ByteCursor fields(bytes.data(), bytes.size());
    if (header.form == HeaderForm::Os2Core)
        readCoreFields(fields, header);
    else
        readInfoFields(fields, header);

    // After a 40-byte header come the three colour masks (and the alpha
    // mask); after a 52-byte header, which holds the colour masks, only the
    // alpha mask.
    const std::uint32_t maskBytes = trailingMaskBytes(header);
    if (maskBytes > 0) {
        if (!in.has(maskBytes)) return fail("file ends inside the colour masks");
        if (maskBytes >= 12)
            for (std::uint32_t& mask : header.masks) mask = in.u32();
        // Both 4 and 16 leave 4 when divided by 12, while 12 leaves 0, so this picks the two cases
        // with an alpha mask. In the 16-byte case it comes after the colour masks.
        if (maskBytes % 12 == 4) header.alphaMask = in.u32();
    }
    // Later compared with pixelOffset, so the cursor must have started at the file's first byte. A
    // 40-byte header without masks ends at 54, and with three masks at 66.
    header.headersEnd = static_cast<std::uint32_t>(in.offset());
    return header;
}

std::uint64_t fileBytesUsedAtMost(const BmpHeader& header) {
    const std::int64_t width = header.width;
    const std::int64_t height = header.height < 0 ? -std::int64_t{header.height} : header.height;
    // An image of this size is refused before its pixels are read.
    if (!withinImageLimits(width, height)) return header.headersEnd;
    // Covers a pixel offset that points inside the headers, which describeImage refuses only
    // later.
    const std::uint64_t start = std::max(header.pixelOffset, header.headersEnd);
    const bool rle =
        header.compression == kCompressionRle8 || header.compression == kCompressionRle4;
    if (rle) return start + rleBytesAtMost(width, height);
    // No format that is read has more than 32 bits per pixel.
    const std::uint64_t bits = std::min<std::uint64_t>(header.bitCount, 32);
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    return start + stride * static_cast<std::uint64_t>(height);
}

// The order of the checks decides which fault is reported when a header has several. Size is
// checked before any row arithmetic, and masks before alphaBits uses them.
Result<ImageLayout> describeImage(const BmpHeader& header) {
    if (header.planes != 1)
        return fail("the planes field is " + std::to_string(header.planes) + ", not 1");
    Result<PixelFormat> format = choosePixelFormat(header);
    if (!format) return fail(format.error());
    if (Status size = checkSize(header); !size) return fail(size.error());

    ImageLayout layout;
    layout.format = *format;
    layout.width = header.width;
    layout.topDown = header.height < 0;
    // Negated in 32 bits, so this depends on checkSize having refused a height of -2147483648.
    layout.height = layout.topDown ? -header.height : header.height;
    layout.bitCount = header.bitCount;
    const bool rle = layout.format == PixelFormat::Rle8 || layout.format == PixelFormat::Rle4;
    if (rle && layout.topDown) return fail("RLE compressed images cannot be stored top-down");
    const std::uint64_t rowBits = static_cast<std::uint64_t>(layout.width) * header.bitCount;
    // Rows are rounded up to whole bytes, and stored rows to multiples of four. Ten 1-bit pixels
    // take 2 bytes in a 4-byte stride.
    layout.rowBytes = (rowBits + 7) / 8;
    layout.stride = (rowBits + 31) / 32 * 4;

    if (layout.format == PixelFormat::BitFields16 || layout.format == PixelFormat::BitFields32) {
        layout.masks =
            header.compression == kCompressionNone ? defaultMasks(header.bitCount) : header.masks;
        if (Status masks = checkChannelMasks(layout.masks, header.bitCount); !masks)
            return fail(masks.error());
        // Masks that match the plain 32-bit arrangement switch the image to Rgb32, so later stages
        // treat it like an uncompressed one. Its masks stay set, and alphaBits still compares them
        // with the alpha mask.
        if (layout.format == PixelFormat::BitFields32 && isPlainRgb32(layout.masks))
            layout.format = PixelFormat::Rgb32;
    }
    layout.alphaMask = alphaBits(header, layout);

    if (Status offset = checkPixelOffset(header); !offset) return fail(offset.error());
    layout.pixelOffset = header.pixelOffset;
    placePalette(header, layout);
    return layout;
}

Status checkPixelStart(const BmpHeader& header, std::uint64_t fileSize, const ImageLayout& layout) {
    if (header.pixelOffset > fileSize)
        return fail("pixel data offset " + groupDigits(header.pixelOffset) +
                    " lies past the end of the file (" + groupDigits(fileSize) + " bytes)");
    const bool rle = layout.format == PixelFormat::Rle8 || layout.format == PixelFormat::Rle4;
    // The count is 0 only when less than one whole entry fits before the pixels, since a stated
    // colour count of 0 means a full palette.
    if ((layout.format == PixelFormat::Indexed || rle) && layout.paletteCount == 0)
        return fail("the image has no palette, as its pixel data starts right after the headers");
    return {};
}

// The start must be checked first, as checkPixelData subtracts the pixel offset from the file
// size. On success layout.pixelBytes is set.
Status checkFileSize(const BmpHeader& header, std::uint64_t fileSize, ImageLayout& layout) {
    if (Status start = checkPixelStart(header, fileSize, layout); !start) return start;
    return checkPixelData(layout, fileSize);
}

}  // namespace cellpack::bmp
