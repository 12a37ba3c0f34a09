// SPDX-License-Identifier: MIT
// The reference for a font run's cost: FreeType alone opening a font and
// rendering the glyphs of a range of codes, with the library, size and
// flags that cellpack's font source uses, and doing nothing with them.
//
//   render_font FONT SIZE LEVELS [FIRST LAST]      (codes 32 to 126 by default)
//
// LEVELS 4 renders gray (FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL), 2
// one bit per pixel (FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO). SIZE is a
// pixel size for a scalable face and a strike's height for a bitmap one.
// Prints how many glyphs it rendered.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void* allocate(FT_Memory, long size) {
    return std::malloc(static_cast<std::size_t>(size));
}
void release(FT_Memory, void* block) {
    std::free(block);
}
void* reallocate(FT_Memory, long, long size, void* block) {
    return std::realloc(block, static_cast<std::size_t>(size));
}

// The strike of a bitmap face whose height is SIZE, as the font source
// selects it; FT_Set_Pixel_Sizes for a scalable face.
FT_Error setSize(FT_Face face, int size) {
    if (FT_IS_SCALABLE(face)) return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    for (FT_Int strike = 0; strike < face->num_fixed_sizes; ++strike)
        if (face->available_sizes[strike].height == size) return FT_Select_Size(face, strike);
    return FT_Err_Invalid_Pixel_Size;
}

int fail(const char* what, FT_Error error) {
    std::fprintf(stderr, "render_font: %s failed: FreeType error %d\n", what, error);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: render_font FONT SIZE LEVELS [FIRST LAST]\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    const bool mono = std::string(argv[3]) == "2";
    const unsigned long first = argc == 6 ? std::strtoul(argv[4], nullptr, 0) : 32;
    const unsigned long last = argc == 6 ? std::strtoul(argv[5], nullptr, 0) : 126;

    FT_MemoryRec_ memory{nullptr, allocate, release, reallocate};
    FT_Library library = nullptr;
    if (FT_Error error = FT_New_Library(&memory, &library)) return fail("FT_New_Library", error);
    FT_Add_Default_Modules(library);
    FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
    FT_Property_Set(library, "truetype", "interpreter-version", &interpreter);

    FT_Face face = nullptr;
    if (FT_Error error = FT_New_Face(library, argv[1], 0, &face)) return fail("FT_New_Face", error);
    if (FT_Error error = setSize(face, size)) return fail("setting the size", error);
    const FT_Int32 load = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    const FT_Render_Mode render = mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
    int rendered = 0;
    for (unsigned long code = first; code <= last; ++code) {
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        if (glyph == 0) continue;
        if (FT_Error error = FT_Load_Glyph(face, glyph, load)) return fail("FT_Load_Glyph", error);
        if (FT_Error error = FT_Render_Glyph(face->glyph, render))
            return fail("FT_Render_Glyph", error);
        ++rendered;
    }
    FT_Done_Face(face);
    FT_Done_Library(library);
    std::printf("%d glyphs rendered\n", rendered);
    return 0;
}
