// Lettering for the pictures: text set in DejaVu Sans Bold with FreeType, at generation time.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

#include "assets/assets.h"

// Every function below shares this library and face, so openFont must succeed before any text is
// measured or drawn. closeFont sets both back to null.
static FT_Library fontLibrary = nullptr;
static FT_Face fontFace = nullptr;

// Cap height of the face as a fraction of its em, measured from "H" when the font opens.
static float capHeightRatio = 0.73f;

// Returns false if either FreeType or the face fails to open; the face open also prints the path
// to stderr.
bool openFont(const char *path)
{
    if (FT_Init_FreeType(&fontLibrary) != 0)
        return false;
    if (FT_New_Face(fontLibrary, path, 0, &fontFace) != 0) {
        std::fprintf(stderr, "zathrowe-assets: cannot open the font %s\n", path);
        return false;
    }
    const int measureSize = 1000; // pixels per em, large enough for a precise ratio
    FT_Set_Pixel_Sizes(fontFace, measureSize, measureSize);
    // At 1000 pixels per em, the glyph height is in 26.6 units, so dividing by 64 gives pixels and
    // dividing by 1000 gives the ratio. For example, 46720 becomes 730 px, a ratio of 0.73. If 'H'
    // fails to load, the default ratio stays.
    if (FT_Load_Char(fontFace, 'H', FT_LOAD_DEFAULT) == 0)
        capHeightRatio = fontFace->glyph->metrics.height / 64.0f / measureSize;
    return true;
}

void closeFont()
{
    FT_Done_Face(fontFace);
    FT_Done_FreeType(fontLibrary);
    fontFace = nullptr;
    fontLibrary = nullptr;
}

// Text coverage over a whole canvas, 0..1 per pixel, top row first.
struct TextMask {
    int width;
    int height;
    std::vector<float> coverage;
};

// Clips pixels that fall off the mask. Taking the maximum rather than the sum keeps coverage
// within 0..1 where kerned glyphs overlap.
static void stampBitmap(TextMask &mask, const FT_Bitmap &bitmap, int left, int top)
{
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
            int x = left + static_cast<int>(column), y = top + static_cast<int>(row);
            if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
                continue;
            // Pitch is the bitmap's row stride in bytes. The normal render mode gives one grey
            // byte per pixel, which maps 0..255 to 0..1.
            float v = bitmap.buffer[row * bitmap.pitch + column] / 255.0f;
            float &cell = mask.coverage[y * mask.width + x];
            cell = std::max(cell, v);
        }
    }
}

static void setTextSize(const Canvas &canvas, float capHeight)
{
    // Separate horizontal and vertical sizes keep the letters' proportions on screen when the
    // picture is stretched to a quad of another shape.
    float emX = capHeight / capHeightRatio * canvas.scaleX;
    float emY = capHeight / capHeightRatio * canvas.scaleY;
    FT_Set_Char_Size(fontFace, static_cast<FT_F26Dot6>(emX * 64.0f),
                     static_cast<FT_F26Dot6>(emY * 64.0f), 72, 72);
}

// Lays the text out in 26.6 pixels from pen 0; when mask is null it only measures.
static long layOutText(const char *text, TextMask *mask, long penStart, int baselineRow)
{
    // Kerning is added only between two glyphs that both loaded. A glyph that fails to load
    // neither advances the pen nor becomes the previous one.
    long pen = penStart;
    FT_UInt previous = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        FT_UInt index = FT_Get_Char_Index(fontFace, static_cast<unsigned char>(*c));
        if (previous != 0 && FT_HAS_KERNING(fontFace)) {
            FT_Vector kern;
            FT_Get_Kerning(fontFace, previous, index, FT_KERNING_DEFAULT, &kern);
            pen += kern.x;
        }
        if (FT_Load_Glyph(fontFace, index, FT_LOAD_DEFAULT) != 0)
            continue;
        if (mask != nullptr) {
            FT_Render_Glyph(fontFace->glyph, FT_RENDER_MODE_NORMAL);
            // Adding 32 before shifting rounds the 26.6 pen to the nearest pixel. Rows grow
            // downward, so the bitmap's top row sits bitmap_top rows above the baseline.
            int left = static_cast<int>((pen + 32) >> 6) + fontFace->glyph->bitmap_left;
            stampBitmap(*mask, fontFace->glyph->bitmap, left,
                        baselineRow - fontFace->glyph->bitmap_top);
        }
        pen += fontFace->glyph->advance.x;
        previous = index;
    }
    return pen - penStart;
}

static TextMask textMask(const Canvas &canvas, const char *text, float x, float baseline,
                         float capHeight, float anchor, float &widthOut)
{
    TextMask mask{canvas.width, canvas.height, {}};
    mask.coverage.assign(static_cast<size_t>(canvas.width) * canvas.height, 0.0f);
    setTextSize(canvas, capHeight);
    // The text is measured first so that anchor can shift the start point, with 0.5 centring it on
    // x. For example, a 50 px word centred at x 0 on a canvas with left edge -1.7 and 75.3 px per
    // unit starts at pixel 128 - 25 = 103.
    long width = layOutText(text, nullptr, 0, 0);
    float startPixel = (x - canvas.left) * canvas.scaleX - anchor * width / 64.0f;
    int baselineRow = static_cast<int>(std::lround((canvas.top - baseline) * canvas.scaleY));
    layOutText(text, &mask, std::lround(startPixel * 64.0f), baselineRow);
    // The advance is converted from 26.6 pixels back to world units.
    widthOut = width / 64.0f / canvas.scaleX;
    return mask;
}

static void paintMask(Canvas &canvas, const TextMask &mask, Colour colour)
{
    paint(canvas, [&](float x, float y) {
        // Each point is mapped back to its mask pixel. The clamp keeps a point lying on the right
        // or bottom edge from indexing one past the last column or row.
        int column =
            std::min(canvas.width - 1, static_cast<int>((x - canvas.left) * canvas.scaleX));
        int row = std::min(canvas.height - 1, static_cast<int>((canvas.top - y) * canvas.scaleY));
        return withAlpha(colour, mask.coverage[row * mask.width + column]);
    });
}

// Each pixel takes the strongest coverage within `radius` pixels, fading with distance, which
// turns the letters into a soft halo around them.
static TextMask dilateMask(const TextMask &mask, float radius)
{
    TextMask out = mask;
    int reach = static_cast<int>(std::ceil(radius));
    for (int row = 0; row < mask.height; ++row) {
        for (int column = 0; column < mask.width; ++column) {
            float best = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    int x = column + dx, y = row + dy;
                    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
                        continue;
                    // Pixels within radius - 0.5 count fully, and the weight falls to zero at
                    // radius + 0.5. At radius 2, an offset of (1,2), about 2.24 px away, is
                    // weighted 0.26.
                    float fade = clamp01(radius + 0.5f - std::hypot(float(dx), float(dy)));
                    best = std::max(best, mask.coverage[y * mask.width + x] * fade);
                }
            }
            out.coverage[row * mask.width + column] = best;
        }
    }
    return out;
}

float textWidth(const Canvas &canvas, const char *text, float capHeight)
{
    setTextSize(canvas, capHeight);
    return layOutText(text, nullptr, 0, 0) / 64.0f / canvas.scaleX;
}

float drawText(Canvas &canvas, const char *text, float x, float baseline, float capHeight,
               float anchor, Colour colour)
{
    float width = 0.0f;
    TextMask mask = textMask(canvas, text, x, baseline, capHeight, anchor, width);
    paintMask(canvas, mask, colour);
    return width;
}

void drawOutlinedText(Canvas &canvas, const char *text, float x, float baseline, float capHeight,
                      float anchor, Colour colour, float outline)
{
    float width = 0.0f;
    TextMask mask = textMask(canvas, text, x, baseline, capHeight, anchor, width);
    // Converts the outline from world units to pixels using the mean of the two scales. The dark
    // halo is painted first so the letters cover it; in the other order the halo would hide the
    // letters' edges.
    float radius = outline * std::sqrt(canvas.scaleX * canvas.scaleY);
    paintMask(canvas, dilateMask(mask, radius), Colour{0.0f, 0.0f, 0.0f, 0.75f});
    paintMask(canvas, mask, colour);
}
