// The game's lettering for running text: its letter and digit glyphs, the few marks running text
// needs drawn as small blocks beside them, in rows that can be centred, scaled and shadowed.
#include <GL/gl.h>

#include <string>

#include "render/render_local.h"

constexpr double LetterPitch = 0.45; // world units before scaling, as the score table's rows
constexpr float LetterHeight = LetterSlotHeight;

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
    MarkBlock blocks[2];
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

// One pass of the row in the current colour, in unscaled units from its first slot.
static void drawLetters(const std::string &text, size_t most)
{
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        const TextureName glyph = glyphOf(text[i]);
        if (glyph != 0)
            drawGlyphQuad(glyph, slotLeft(i), 0.0f, LetterHeight);
        else if (const Mark *mark = markOf(text[i]))
            drawMark(*mark, slotLeft(i));
    }
}

void drawLettering(const std::string &text, float x, float y, float scale, size_t most)
{
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glScalef(scale, scale, 1.0f);
    drawLetters(text, most);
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
    setColour(OutlineColour);
    for (const auto &offset : OutlineOffsets)
        drawLettering(text, x + offset[0] * scale, y + offset[1] * scale, scale, text.size());
    setColour(colour);
    drawLettering(text, x, y, scale, text.size());
}
