// The river's water: two layers of one tiling picture drifting against each other, drawn in one
// pass through two texture units where the OpenGL has them. With software OpenGL a fill of the
// whole window is most of what a frame costs, and this saves one.
#include <cstdlib>
#include <cstring>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "render/render_local.h"

constexpr float WaterDepth = -49.0f; // world units, behind everything else
// Texture coordinates of the water: the picture repeats twice across and one and a half times
// up the window; the lower layer starts 0.7 in, so the two layers never line up.
constexpr double LowerWaterLeftS = 0.7;
constexpr double LowerWaterRightS = 2.7;
constexpr double UpperWaterRightS = 2.0;
constexpr double WaterRepeatsUp = 1.5;
constexpr float UpperWaterOpacity = 0.5f;
constexpr float UpperWaterTurnDegrees = 180.0f;

// A test's or the options' choice of water passes over the driver's; this file alone reads it.
static WaterPasses forcedPasses = WaterPassesByDriver;

void setWaterPasses(WaterPasses passes) { forcedPasses = passes; }

static bool hasExtension(const char *extensions, const char *name)
{
    const size_t length = std::strlen(name);
    for (const char *at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// Texture combiners and a second unit are part of OpenGL 1.3, and of its two extensions before.
static bool driverCombinesTwoTextures()
{
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    if (!version)
        return false;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (units < 2)
        return false;
    char *end = nullptr;
    const long major = std::strtol(version, &end, 10);
    const long minor = (end && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
    if (major > 1 || (major == 1 && minor >= 3))
        return true;
    return extensions && hasExtension(extensions, "GL_ARB_multitexture") &&
           hasExtension(extensions, "GL_ARB_texture_env_combine");
}

WaterPasses waterPassesInUse()
{
    if (forcedPasses != WaterPassesByDriver)
        return forcedPasses;
    // Asked once: the driver does not change under a running game.
    static const WaterPasses chosen = driverCombinesTwoTextures() ? WaterOnePass : WaterTwoPasses;
    return chosen;
}

static void waterCorner(double s, double t, float x, float y)
{
    glTexCoord2f(static_cast<float>(s), static_cast<float>(t));
    glVertex3f(x, y, WaterDepth);
}

// Two copies of one tiling picture, the upper one turned half a turn and half transparent, so
// that their patterns drift against each other as the phases grow.
static void drawWaterInTwoPasses(double u, double v)
{
    glPushMatrix();
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    waterCorner(u + LowerWaterLeftS, v, FieldLeft, FieldBottom);
    waterCorner(u + LowerWaterRightS, v, FieldRight, FieldBottom);
    waterCorner(u + LowerWaterRightS, v + WaterRepeatsUp, FieldRight, FieldTop);
    waterCorner(u + LowerWaterLeftS, v + WaterRepeatsUp, FieldLeft, FieldTop);
    glEnd();
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, UpperWaterOpacity);
    glRotatef(UpperWaterTurnDegrees, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    waterCorner(-u, v, FieldLeft, FieldBottom);
    waterCorner(UpperWaterRightS - u, v, FieldRight, FieldBottom);
    waterCorner(UpperWaterRightS - u, v + WaterRepeatsUp, FieldRight, FieldTop);
    waterCorner(-u, v + WaterRepeatsUp, FieldLeft, FieldTop);
    glEnd();
    glDisable(GL_BLEND);
    glPopMatrix();
}

// One corner of the one-pass quad: the lower layer's coordinates on the first unit, and on the
// second those the upper layer's turned quad puts at the same place of the window.
static void twoLayerCorner(double lowerS, double lowerT, double upperS, double upperT, float x,
                           float y)
{
    glMultiTexCoord2f(GL_TEXTURE0, static_cast<float>(lowerS), static_cast<float>(lowerT));
    glMultiTexCoord2f(GL_TEXTURE1, static_cast<float>(upperS), static_cast<float>(upperT));
    glVertex3f(x, y, WaterDepth);
}

// The second unit lays the upper layer over the first at its opacity: texture × a + previous
// × (1 − a), what blending the second pass over the first gives.
static void combineUpperLayer(TextureName water)
{
    const GLfloat opacity[4] = {0.0f, 0.0f, 0.0f, UpperWaterOpacity};
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, water);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, opacity);
}

static void releaseUpperLayer()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

// The upper layer is turned half a turn about the window's centre, so the coordinates it gives
// one corner land on the opposite one.
static void drawWaterInOnePass(TextureName water, double u, double v)
{
    combineUpperLayer(water);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    twoLayerCorner(u + LowerWaterLeftS, v, UpperWaterRightS - u, v + WaterRepeatsUp, FieldLeft,
                   FieldBottom);
    twoLayerCorner(u + LowerWaterRightS, v, -u, v + WaterRepeatsUp, FieldRight, FieldBottom);
    twoLayerCorner(u + LowerWaterRightS, v + WaterRepeatsUp, -u, v, FieldRight, FieldTop);
    twoLayerCorner(u + LowerWaterLeftS, v + WaterRepeatsUp, UpperWaterRightS - u, v, FieldLeft,
                   FieldTop);
    glEnd();
    releaseUpperLayer();
}

void drawWater(const World &shown)
{
    const double u = shown.run.waterPhaseU;
    const double v = shown.run.waterPhaseV;
    const TextureName water = picturesOf(PicturesWater)[0];
    glBindTexture(GL_TEXTURE_2D, water);
    glEnable(GL_TEXTURE_2D);
    if (waterPassesInUse() == WaterOnePass)
        drawWaterInOnePass(water, u, v);
    else
        drawWaterInTwoPasses(u, v);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
