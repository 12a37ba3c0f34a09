// SPDX-License-Identifier: MIT
// Cell sheets written as text, one character per pixel, so a fixture shows
// its grid and drawings at a glance.
//
//   '.'  the separator colour (magenta): grid marks and empty pixels
//   '3' '2' '1' '0'  the default key's code colours (black, grey, light grey, white)
//   '-'  a colour outside the key (blue), used between the grid marks
//   '?'  another colour outside the key (red)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "sheet/layout.h"

namespace cellpack::testing {

// The default key, the colours cellunpack draws with.
inline constexpr KeyColours kDefaultKey{};
inline constexpr std::uint32_t kMagenta = kDefaultKey.separator;
inline constexpr std::uint32_t kBlack = kDefaultKey.code3;
inline constexpr std::uint32_t kGrey = kDefaultKey.code2;
inline constexpr std::uint32_t kLightGrey = kDefaultKey.code1;
inline constexpr std::uint32_t kWhite = kDefaultKey.code0;
inline constexpr std::uint32_t kBlue = 0x00FF0000;
inline constexpr std::uint32_t kRed = 0x000000FF;

std::uint32_t colourOfChar(char c);
PixelTable sheetFromText(const std::vector<std::string>& rows);

// The 15 x 13 sheet of the worked example: 2 x 2 cells of 6 x 5 pixels.
std::vector<std::string> workedExampleText();

// The 39 bytes that the worked example packs into.
const std::vector<std::uint8_t>& workedExampleFile();

// The worked example's 41-line report for the paths sheet.bmp and cells.bin.
std::string workedExampleReport();

// The warning a run on the worked example gives: it holds one pixel of no
// key colour on purpose, the red one in cell 0. A `sheetPath` of "-" is
// named as standard input.
std::string workedExampleWarning(const std::string& sheetPath = "sheet.bmp");

}  // namespace cellpack::testing
