// Cell sheets written as text, one character per pixel, so a fixture shows
// its grid and drawings at a glance.
//
//   '.'  the separator colour (magenta): grid marks and empty pixels
//   '3' '2' '1' '0'  the default key's code colours (black, grey, light grey, white)
//   '-'  a colour outside the key (blue), used between the grid marks
//   '?'  another colour outside the key (red)
#pragma once

#include <string>
#include <vector>

#include "bmp_writer.h"

namespace cellpack::testing {

inline constexpr std::uint32_t kMagenta = 0x00FF00FF;
inline constexpr std::uint32_t kBlack = 0x00000000;
inline constexpr std::uint32_t kGrey = 0x00808080;
inline constexpr std::uint32_t kLightGrey = 0x00C0C0C0;
inline constexpr std::uint32_t kWhite = 0x00FFFFFF;
inline constexpr std::uint32_t kBlue = 0x00FF0000;
inline constexpr std::uint32_t kRed = 0x000000FF;

std::uint32_t colourOfChar(char c);
PixelTable sheetFromText(const std::vector<std::string>& rows);

// The 15 x 13 sheet of the worked example: 2 x 2 cells of 6 x 5 pixels.
std::vector<std::string> workedExampleText();

}  // namespace cellpack::testing
