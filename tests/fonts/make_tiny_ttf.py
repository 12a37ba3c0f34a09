#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Writes tests/fonts/tiny.ttf, the TrueType font of the font tests, with
# fontTools (Debian: python3-fonttools, for /usr/bin/python3). The font is
# committed; run this only to change it:
#
#   /usr/bin/python3 tests/fonts/make_tiny_ttf.py tests/fonts/tiny.ttf
#
# 1000 units to the em, so at --size=10 one pixel is 100 units and every
# edge below falls on a pixel's edge or a known part of one. No hinting
# instructions: FreeType renders the outlines as they are.
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def rectangle(left, bottom, right, top):
    pen = TTGlyphPen(None)
    pen.moveTo((left, bottom))
    pen.lineTo((left, top))
    pen.lineTo((right, top))
    pen.lineTo((right, bottom))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def main(path):
    # name: (code, outline, advance)
    glyphs = {
        ".notdef": (None, rectangle(0, 0, 300, 700), 400),
        "space": (0x20, empty(), 400),
        # Two whole pixel columns and a third of one: coverage 255, 255
        # and about 85 in every row.
        "A": (0x41, rectangle(0, 0, 233, 700), 300),
        # A left bearing of one pixel below zero and a descender of two.
        "g": (0x67, rectangle(-100, -200, 200, 500), 300),
        # Larger than the rest: 8 pixels high, 5 wide.
        "M": (0x4D, rectangle(0, 0, 500, 800), 600),
    }
    order = list(glyphs)
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({code: name for name, (code, _, _) in glyphs.items() if code})
    builder.setupGlyf({name: outline for name, (_, outline, _) in glyphs.items()})
    metrics = {}
    for name, (_, outline, advance) in glyphs.items():
        outline.recalcBounds(builder.font["glyf"])
        metrics[name] = (advance, getattr(outline, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "cellpack tiny", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    # Fixed times, so that the script writes the same bytes each time.
    builder.updateHead(created=0, modified=0)
    builder.save(path)


if __name__ == "__main__":
    main(sys.argv[1])
