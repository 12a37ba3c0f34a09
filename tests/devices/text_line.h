/* SPDX-License-Identifier: MIT */
/* The text that the device test draws with text_font.sheet, and where:
 * two lines (the second after FONT_LINE_HEIGHT), a character the font
 * lacks (x, skipped), the degree sign as its byte 0xB0, and glyphs that
 * overlap their neighbours. Shared by the device program and the host's
 * drawing (font_fixture), so both draw the same. */
#define TEXT_LINE "Hi Wig!\n\260Wx gH"
#define TEXT_WIDTH 40
#define TEXT_HEIGHT 24
#define TEXT_LEFT 1
#define TEXT_BASELINE 7
