// The game's lettering for running text: its letter and digit glyphs, the few marks running text
// needs drawn as small blocks beside them, in rows that can be centred, scaled and shadowed.
#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/render_local.h"

constexpr double LetterPitch = 0.45; // world units before scaling, as the score table's rows
constexpr float LetterHeight = LetterSlotHeight;
constexpr float LetterWidth = static_cast<float>(LetterPitch); // a glyph fills its slot

// A mark as blocks inside its slot, in world units before scaling (the slot is 0.45 by 0.6).
// The letters stand on a baseline 0.13 above the slot's bottom and reach 0.41 above it (the
// art's own measures): a colon or a full stop below that line reads as a semicolon or a comma.
struct MarkBlock {
    float left;
    float right;
    float bottom;
    float top;
};
struct Mark {
    char character;
    MarkBlock blocks[6];
    int count;
};
static const Mark marks[] = {
    {':', {{0.17f, 0.28f, 0.13f, 0.24f}, {0.17f, 0.28f, 0.37f, 0.48f}}, 2},
    {'.', {{0.17f, 0.28f, 0.13f, 0.24f}, {}}, 1},
    {',', {{0.17f, 0.27f, 0.03f, 0.24f}, {}}, 1},
    // A dash as wide as its slot, with no gap to the next, for what a row does not hold yet.
    {EmDash, {{0.0f, 0.45f, 0.28f, 0.34f}, {}}, 1},
    {'-', {{0.07f, 0.38f, 0.26f, 0.34f}, {}}, 1},
    {'+', {{0.07f, 0.38f, 0.26f, 0.34f}, {0.185f, 0.265f, 0.14f, 0.46f}}, 2},
    // A question's hook (its top with both shoulders, the right side coming round to the middle),
    // its stem and its dot; a slash as four steps up to the right.
    {'?',
     {{0.09f, 0.36f, 0.47f, 0.54f},
      {0.09f, 0.16f, 0.42f, 0.54f},
      {0.29f, 0.36f, 0.33f, 0.54f},
      {0.19f, 0.36f, 0.33f, 0.40f},
      {0.19f, 0.26f, 0.26f, 0.40f},
      {0.19f, 0.26f, 0.13f, 0.20f}},
     6},
    {'/',
     {{0.05f, 0.15f, 0.13f, 0.24f},
      {0.13f, 0.23f, 0.24f, 0.34f},
      {0.21f, 0.31f, 0.34f, 0.44f},
      {0.29f, 0.39f, 0.44f, 0.54f}},
     4},
};

static const Mark *markOf(char character)
{
    for (const Mark &mark : marks)
        if (mark.character == character)
            return &mark;
    return nullptr;
}

static TextureName glyphOf(char character)
{
    if (character >= 'a' && character <= 'z')
        return picturesOf(PicturesLetters)[character - 'a'];
    if (character >= 'A' && character <= 'Z')
        return picturesOf(PicturesLetters)[character - 'A'];
    if (character >= '0' && character <= '9')
        return picturesOf(PicturesDigits)[character - '0'];
    return 0; // a space, or a character the lettering has no glyph for
}

float letteringWidth(const std::string &text, float scale)
{
    return static_cast<float>(LetterPitch * static_cast<double>(text.size())) * scale;
}

static float slotLeft(size_t slot)
{
    return static_cast<float>(LetterPitch * static_cast<double>(slot));
}

static void drawMark(const Mark &mark, float left)
{
    for (int b = 0; b < mark.count; ++b)
        drawPlainQuad(left + mark.blocks[b].left, left + mark.blocks[b].right,
                      mark.blocks[b].bottom, mark.blocks[b].top);
}

using Offset = float[2];
constexpr Offset NoOffset[1] = {{0.0f, 0.0f}};

// A corner in the row's unscaled units, placed where the row is. A row placed by the matrix
// instead is at 0, 0 and scale 1, which leave every corner exactly as given.
static void glyphCorner(const LetteringRow &row, float s, float t, float x, float y)
{
    glTexCoord2f(s, t);
    glVertex3f(row.x + row.scale * x, row.y + row.scale * y, 0.0f);
}

// Every copy of one glyph of the row, at each offset, inside an open glBegin(GL_QUADS).
static void addGlyphQuads(const LetteringRow &row, const std::string &text, size_t most,
                          TextureName glyph, const Offset *offsets, size_t offsetCount)
{
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        if (glyphOf(text[i]) != glyph)
            continue;
        for (size_t k = 0; k < offsetCount; ++k) {
            const float left = slotLeft(i) + offsets[k][0], right = left + LetterWidth;
            const float bottom = offsets[k][1], top = bottom + LetterHeight;
            glyphCorner(row, 0.0f, 0.0f, left, bottom);
            glyphCorner(row, 1.0f, 0.0f, right, bottom);
            glyphCorner(row, 1.0f, 1.0f, right, top);
            glyphCorner(row, 0.0f, 1.0f, left, top);
        }
    }
}

// The rows' glyphs in the current colour, once at each offset: a glyph at a time, all its copies
// in every row in one draw. A software renderer pays by the draw, and the title's key panel has
// hundreds of letters and outline copies. The picture is the one drawn letter by letter as long
// as no two rows overlap: a row's letters never do, and copies of one colour blend alike in any
// order.
static void drawGlyphsOfRows(const std::vector<LetteringRow> &rows, const Offset *offsets,
                             size_t offsetCount)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    std::vector<TextureName> drawn;
    for (const LetteringRow &row : rows)
        for (const char character : row.text) {
            const TextureName glyph = glyphOf(character);
            if (glyph == 0 || std::find(drawn.begin(), drawn.end(), glyph) != drawn.end())
                continue;
            drawn.push_back(glyph);
            glBindTexture(GL_TEXTURE_2D, glyph);
            glBegin(GL_QUADS);
            for (const LetteringRow &each : rows)
                addGlyphQuads(each, each.text, each.text.size(), glyph, offsets, offsetCount);
            glEnd();
        }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// The row's marks, at each offset, in unscaled units from its first slot.
static void drawMarks(const std::string &text, size_t most, const Offset *offsets,
                      size_t offsetCount)
{
    for (size_t i = 0; i < text.size() && i < most; ++i)
        if (const Mark *mark = glyphOf(text[i]) == 0 ? markOf(text[i]) : nullptr)
            for (size_t k = 0; k < offsetCount; ++k) {
                glPushMatrix();
                glTranslatef(offsets[k][0], offsets[k][1], 0.0f);
                drawMark(*mark, slotLeft(i));
                glPopMatrix();
            }
}

// The row in the current colour, once at each offset, in unscaled units from its first slot.
static void drawLetters(const std::string &text, size_t most, const Offset *offsets,
                        size_t offsetCount)
{
    drawGlyphsOfRows({LetteringRow{text.substr(0, most), 0.0f, 0.0f, 1.0f}}, offsets, offsetCount);
    drawMarks(text, most, offsets, offsetCount);
}

// The row's frame: its first slot's corner at (x, y), its units scaled.
static void placeRow(float x, float y, float scale)
{
    glTranslatef(x, y, 0.0f);
    glScalef(scale, scale, 1.0f);
}

void drawLettering(const std::string &text, float x, float y, float scale, size_t most)
{
    glPushMatrix();
    placeRow(x, y, scale);
    drawLetters(text, most, NoOffset, 1);
    glPopMatrix();
}

void drawLetteringCentred(const std::string &text, float centreX, float y, float scale)
{
    drawLettering(text, centreX - letteringWidth(text, scale) / 2.0f, y, scale, text.size());
}

constexpr float DarkBandAlpha = 0.62f;
constexpr float BandMargin = 0.2f; // world units round the lettering at its own scale

void drawDarkBand(float left, float right, float bottom, float top)
{
    glEnable(GL_BLEND);
    glColor4f(OutlineColour.red, OutlineColour.green, OutlineColour.blue, DarkBandAlpha);
    drawPlainQuad(left, right, bottom, top);
    glDisable(GL_BLEND);
}

void drawLetteringOnBand(const std::string &text, float x, float y, float scale,
                         const Colour &colour)
{
    const float margin = BandMargin * scale;
    drawDarkBand(x - margin, x + letteringWidth(text, scale) + margin, y - margin,
                 y + LetterHeight * scale + margin / 2.0f);
    drawLetteringShadowed(text, x, y, scale, colour);
}

// The dark copies go down and to both sides, so that the letters keep an edge on bright water
// and on the sky of a picture alike.
void drawLetteringShadowed(const std::string &text, float x, float y, float scale,
                           const Colour &colour)
{
    glPushMatrix();
    placeRow(x, y, scale);
    setColour(OutlineColour);
    drawLetters(text, text.size(), OutlineOffsets, OutlineCopies);
    setColour(colour);
    drawLetters(text, text.size(), NoOffset, 1);
    glPopMatrix();
}

// Each row's marks, placed as drawLettering places its row.
static void drawMarksOfRows(const std::vector<LetteringRow> &rows, const Offset *offsets,
                            size_t offsetCount)
{
    for (const LetteringRow &row : rows) {
        glPushMatrix();
        placeRow(row.x, row.y, row.scale);
        drawMarks(row.text, row.text.size(), offsets, offsetCount);
        glPopMatrix();
    }
}

void drawLetteringRows(const std::vector<LetteringRow> &rows)
{
    drawGlyphsOfRows(rows, NoOffset, 1);
    drawMarksOfRows(rows, NoOffset, 1);
}

void drawLetteringRowsShadowed(const std::vector<LetteringRow> &rows, const Colour &colour)
{
    setColour(OutlineColour);
    drawGlyphsOfRows(rows, OutlineOffsets, OutlineCopies);
    drawMarksOfRows(rows, OutlineOffsets, OutlineCopies);
    setColour(colour);
    drawLetteringRows(rows);
}
