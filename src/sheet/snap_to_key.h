// SPDX-License-Identifier: MIT
// --nearest: a step of reading the sheet, before its grid is read, that
// makes pixels of none of the five key colours the key colour nearest to
// them, so that a mark drawn in a near shade is a mark, a pixel nearest the
// separator is empty and a smoothed or JPEG-damaged stroke packs as the
// codes it is closest to. Without --nearest nothing of this runs.
#pragma once

#include "image/bitmap.h"
#include "sheet/sheet_warnings.h"

namespace cellpack {

// How the sheet is to be read.
struct SheetReading {
    bool nearest = false;  // --nearest: snapToNearestKey first
};

// Snaps `bitmap` to its key in place, by the nearest key colour
// (nearestKeyEntry: the distance over red, green, blue and alpha, the first
// in key order among equals; a key entry below a sheet shorter than the key
// is no candidate): first row 0 and column 0, whose pixels nearest the
// separator become marks (their other pixels, the lines' background between
// the marks, stay as they are), then every pixel inside a cell of the grid
// those marks make. The grid lines and what lies beyond the grid belong to
// no cell and stay, so guides drawn there in a colour outside the key do
// not turn into ink; the key's own five pixels are key colours and stay.
// Every pixel is visited once. Answers what it changed: a count of 0 when
// nothing needed it.
SnappedToKey snapToNearestKey(Bitmap& bitmap);

}  // namespace cellpack
