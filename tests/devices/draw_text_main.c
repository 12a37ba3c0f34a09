/* SPDX-License-Identifier: MIT */
/* The draw_text example of docs/firmware.md, which the test copies out of
 * the document as it stands into draw_text_example.c, drawing TEXT_LINE
 * into a screen of characters that then goes out through device_put:
 *
 *   begin
 *   one line per row of the screen, a character per pixel: '1' to '3' for
 *   a code draw_text set and '.' where it set none
 *   end
 *
 * The test compares it with the same text drawn on the build machine from
 * the sheet itself (font_fixture). The font is `font` from cellpack
 * --format=c --name=font --header=font.h --metrics=text_font.metrics. */
#include <stddef.h>
#include <stdint.h>

#include "text_line.h"

void device_put(char c);
void set_pixel(int32_t x, int32_t y, int code);

#include "draw_text_example.c"

/* `outside` when draw_text set a pixel outside the screen or gave a code
 * that is none, or one of code 0, which is no ink. */
static char screen[TEXT_HEIGHT][TEXT_WIDTH];
static char outside;

void set_pixel(int32_t x, int32_t y, int code) {
    if (x < 0 || x >= TEXT_WIDTH || y < 0 || y >= TEXT_HEIGHT || code < 1 || code > 3)
        outside = 1;
    else
        screen[(int)y][(int)x] = (char)('0' + code);
}

static void put_text(const char* text) {
    for (; *text != '\0'; ++text) device_put(*text);
}

/* The name the start-up code of each target calls. */
int draw_cells(void) {
    int x, y;
    int status = 0;
    for (y = 0; y < TEXT_HEIGHT; ++y)
        for (x = 0; x < TEXT_WIDTH; ++x) screen[y][x] = '.';
    put_text("begin\n");
    if (draw_text(TEXT_LINE, TEXT_LEFT, TEXT_BASELINE) != 0) {
        put_text("draw_text refused the font\n");
        status = 1;
    }
    if (outside) put_text("draw_text set a pixel outside the screen\n");
    for (y = 0; y < TEXT_HEIGHT; ++y) {
        for (x = 0; x < TEXT_WIDTH; ++x) device_put(screen[y][x]);
        device_put('\n');
    }
    put_text("end\n");
    return status;
}
