/* SPDX-License-Identifier: MIT */
/* The texts that the device test draws, and where. Shared by the device
 * program and the host's drawing (font_fixture), so both draw the same.
 *
 * TEXT_DRAWN_LINE, with the hand-drawn text_font.sheet: two lines (the
 * second after FONT_LINE_HEIGHT), a character the font lacks (x, skipped),
 * the degree sign as its byte 0xB0, and glyphs that overlap their
 * neighbours.
 *
 * TEXT_TINY_LINE, with tests/fonts/tiny.ttf as cellpack renders it: its
 * gray A, its M (the tallest glyph, so its top row is the cell's), its g
 * (one column left of the pen, two rows below the baseline), a space, and
 * x, which the font lacks. Its first baseline lies one row lower than the
 * tallest glyph needs, so a glyph drawn a row too high still shows.
 *
 * The device program draws TEXT_DRAWN_LINE, or TEXT_TINY_LINE when it is
 * built with TEXT_FONT_TINY defined. */
#define TEXT_DRAWN_LINE "Hi Wig!\n\260Wx gH"
#define TEXT_DRAWN_BASELINE 7
#define TEXT_TINY_LINE "AgMg A\nMxAg gM"
#define TEXT_TINY_BASELINE 9
#ifdef TEXT_FONT_TINY
#define TEXT_LINE TEXT_TINY_LINE
#define TEXT_BASELINE TEXT_TINY_BASELINE
#else
#define TEXT_LINE TEXT_DRAWN_LINE
#define TEXT_BASELINE TEXT_DRAWN_BASELINE
#endif
#define TEXT_WIDTH 40
#define TEXT_HEIGHT 24
#define TEXT_LEFT 1
