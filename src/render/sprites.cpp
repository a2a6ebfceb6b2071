// The small drawing operations every frame is built from: actors, pop-up effects and glyphs.
#include <cstdio>

#include <GL/gl.h>

#include "render/render_local.h"

constexpr float GlyphWidth = 0.45f;         // world units; glyphs in a row touch
constexpr float PopupGlyphHalfWidth = 0.5f; // world units before the pop-up's scaling
constexpr float PopupGlyphHalfHeight = 0.7f;
constexpr int PopupTextBytes = 8; // "+%d" fits 7 characters and the terminating zero

// Given with its alpha, as every colour with a see-through part is: OpenGL lays out a colour of
// three components apart, another state for a software renderer to compile.
void setColour(const Colour &colour) { glColor4f(colour.red, colour.green, colour.blue, 1.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

void drawPlainQuad(float left, float right, float bottom, float top)
{
    glBegin(GL_QUADS);
    glVertex3f(left, bottom, 0.0f);
    glVertex3f(right, bottom, 0.0f);
    glVertex3f(right, top, 0.0f);
    glVertex3f(left, top, 0.0f);
    glEnd();
}

// Corners lower-left, lower-right, upper-right, upper-left.
void drawTexturedQuad(float left, float right, float bottom, float top, float z)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(left, bottom, z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(right, bottom, z);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(right, top, z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(left, top, z);
    glEnd();
}

static TextureName currentFrameOf(const Actor &actor)
{
    return picturesOf(actor.frameSet)[actor.frameVariant + actor.animSequence[actor.animStep]];
}

void drawActor(const Actor &actor, float shiftX)
{
    if (!actor.active)
        return;
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, currentFrameOf(actor));
    glEnable(GL_TEXTURE_2D);
    glTranslatef(actor.x, actor.y, 0.0f);
    glPushMatrix();
    glTranslatef(-shiftX, 0.0f, 0.0f);
    const float halfWidth = actor.drawWidth / 2.0f;
    const float halfHeight = actor.drawHeight / 2.0f;
    drawTexturedQuad(-halfWidth, halfWidth, -halfHeight, halfHeight,
                     -static_cast<float>(actor.layer));
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    // The next sprite starts from white, whatever tint this one was drawn in.
    glColor3f(1.0f, 1.0f, 1.0f);
    glPopMatrix();
}

void drawActorInLayer(const Actor &actor, int32_t layer)
{
    if (actor.layer == layer)
        drawActor(actor, 0.0f);
}

static float effectScale(const Effect &effect)
{
    return effect.startScale + (effect.endScale - effect.startScale) * effect.age / effect.lifetime;
}

static void drawHitFlash(const Effect &effect)
{
    glColor3f(1.0f, 0.0f, 0.0f);
    drawTexturedQuad(-0.5f, 0.5f, -0.5f, 0.5f, -effect.z);
}

// A pop-up character's texture, or 0 for a character that has no glyph.
static TextureName popupGlyph(char character)
{
    if (character >= '0' && character <= '9')
        return picturesOf(PicturesDigits)[character - '0'];
    if (character == '+')
        return picturesOf(PicturesPlus)[0];
    return 0;
}

static void drawPointsPopup(const Effect &effect, float scale)
{
    glColor3f(1.0f, 1.0f, 0.0f);
    char text[PopupTextBytes] = {};
    std::snprintf(text, sizeof text, "+%d", static_cast<int>(effect.points));
    int length = 0;
    while (length < PopupTextBytes && text[length] != '\0')
        ++length;
    // The second scaling makes the glyphs shrink and close up faster than the pop-up moves.
    glTranslatef(-0.5f * static_cast<float>(length), 0.0f, 0.0f);
    glScalef(scale, scale, 1.0f);
    for (int i = 0; i < length; ++i) {
        const TextureName glyph = popupGlyph(text[i]);
        if (glyph == 0)
            continue;
        glPushMatrix();
        glTranslatef(static_cast<float>(i), 0.0f, 0.0f);
        glBindTexture(GL_TEXTURE_2D, glyph);
        drawTexturedQuad(-PopupGlyphHalfWidth, PopupGlyphHalfWidth, -PopupGlyphHalfHeight,
                         PopupGlyphHalfHeight, -effect.z);
        glPopMatrix();
    }
}

void drawEffect(const Effect &effect)
{
    if (!effect.active)
        return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, picturesOf(effect.texture)[0]);
    glPushMatrix();
    const float scale = effectScale(effect);
    glTranslatef(effect.x, effect.y, 0.0f);
    glScalef(scale, scale, 1.0f);
    if (effect.kind == EffectHit)
        drawHitFlash(effect);
    else if (effect.kind == EffectPoints)
        drawPointsPopup(effect, scale);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
}

void drawGlyphQuad(TextureName texture, float slotX, float bottom, float top)
{
    glPushMatrix();
    glTranslatef(slotX, 0.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    drawTexturedQuad(0.0f, GlyphWidth, bottom, top, 0.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
}
