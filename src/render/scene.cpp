// One whole frame: the water, the river objects pass by pass with the crocodile between them,
// the pop-up effects and then the display of the current game state.
#include <algorithm>
#include <cmath>

#include <GL/gl.h>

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
constexpr float PlayerShiftX = 0.5f;      // world units; the picture sits left of the position
constexpr float DyingShrink = 0.3f;       // the dying crocodile ends at 70 % of its size
constexpr float DiveSmallestScale = 0.8f; // at the deepest point of a dive
constexpr double Pi = 3.14159265358979323846;

// The diving crocodile's colours: it sinks to a half-transparent grey at the deepest point and
// comes up in the river's blue.
constexpr float DiveGrey = 0.4f;
constexpr float DiveGreyAlpha = 0.5f;
constexpr float DiveBlueRed = 0.0f;
constexpr float DiveBlueGreen = 0.5f;
constexpr float DiveBlueBlue = 1.0f;

static void waterCorner(double s, double t, float x, float y)
{
    glTexCoord2f(static_cast<float>(s), static_cast<float>(t));
    glVertex3f(x, y, WaterDepth);
}

// Two copies of one tiling picture, the upper one turned half a turn and half transparent, so
// that their patterns drift against each other as the phases grow.
void drawWater()
{
    const double u = world.run.waterPhaseU;
    const double v = world.run.waterPhaseV;
    glBindTexture(GL_TEXTURE_2D, picturesOf(PicturesWater)[0]);
    glEnable(GL_TEXTURE_2D);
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
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

static void drawObjectPass(int32_t layer)
{
    for (const Actor &slot : world.run.riverObjects) {
        const Tint &tint = kindInfo(slot.kind).tint;
        glColor4f(tint.red, tint.green, tint.blue, tint.alpha);
        glEnable(GL_BLEND);
        drawActorInLayer(slot, layer);
        glDisable(GL_BLEND);
    }
}

// The passes run bottom to top up to the highest any kind is drawn in.
static int32_t topLayer()
{
    int32_t top = 0;
    for (int32_t k = 0; k < kindTable.count; ++k)
        top = std::max(top, kindTable.rows[k].layer);
    return top;
}

// The diving crocodile goes below every pass from the lowest that holds something it could
// crash into: it passes under all of them.
static int32_t lowestCrashLayer()
{
    int32_t lowest = topLayer() + 1;
    for (int32_t k = 0; k < kindTable.count; ++k)
        if (kindTable.rows[k].contact == ContactCrash)
            lowest = std::min(lowest, kindTable.rows[k].layer);
    return lowest;
}

// The crocodile as drawn under water or dying: in its own colours, since the red blink of a
// hit has no business below the obstacles or on the dying crocodile.
static Actor plainPlayer()
{
    Actor shown = world.game.player;
    shown.frameSet = kindInfo(shown.kind).pictures;
    return shown;
}

// Draws the player scaled by the given factor about its own position, in the current colour.
static void drawPlayerScaled(const Actor &shown, float scale)
{
    glTranslatef(shown.x, shown.y, 0.0f);
    glScalef(scale, scale, 1.0f);
    glTranslatef(-shown.x, -shown.y, 0.0f);
    drawActor(shown, PlayerShiftX);
}

// The crocodile darkens, fades and shrinks over the two seconds before the game-over hand-off.
void drawDyingPlayer()
{
    const float k = std::min(world.game.gameOverTimer / DyingSeconds, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glPushMatrix();
    glColor4f(1.0f - k, 1.0f - k, 1.0f - k, 1.0f - k);
    drawPlayerScaled(plainPlayer(), 1.0f - DyingShrink * k);
    glPopMatrix();
    glDisable(GL_BLEND);
}

// k runs from 0 to 1 over the part of the dive drawn below the obstacles.
static void setDiveColour(float k)
{
    if (k < 0.5f) {
        const float c = lerp(1.0f, DiveGrey, 2.0f * k);
        const float a = lerp(1.0f, DiveGreyAlpha, 2.0f * k);
        glColor4f(c, c, c, a);
        return;
    }
    const float u = 2.0f * k - 1.0f;
    glColor4f(lerp(DiveGrey, DiveBlueRed, u), lerp(DiveGrey, DiveBlueGreen, u),
              lerp(DiveGrey, DiveBlueBlue, u), lerp(DiveGreyAlpha, 1.0f, u));
}

// The first two seconds of a dive, drawn under the stones and trunks: the crocodile sinks
// grey and small, then comes back up blue.
void drawDivingPlayer()
{
    const float k = world.game.diveTimer / UnderwaterSeconds;
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glPushMatrix();
    const float scale = lerp(1.0f, DiveSmallestScale, static_cast<float>(std::sin(Pi * k)));
    setDiveColour(k);
    drawPlayerScaled(plainPlayer(), scale);
    glPopMatrix();
    glDisable(GL_BLEND);
}

static void drawPlayerBelowObstacles()
{
    if (!world.game.playerAlive)
        drawDyingPlayer();
    else if (world.game.diving && world.game.diveTimer < UnderwaterSeconds)
        drawDivingPlayer();
}

void drawPlayerAboveObstacles()
{
    const GameVariables &game = world.game;
    if (game.diving && game.diveTimer < UnderwaterSeconds)
        return;
    // Late in a dive the crocodile is still under water and blue, but a hit blink shows in
    // its own red.
    const bool blue = game.diving && game.player.frameSet != PicturesCrocoRed;
    if (blue)
        glColor3f(DiveBlueRed, DiveBlueGreen, DiveBlueBlue);
    else
        glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glPushMatrix();
    drawActor(game.player, PlayerShiftX);
    glPopMatrix();
    glDisable(GL_BLEND);
}

static void drawEffects()
{
    glEnable(GL_BLEND);
    for (const Effect &slot : world.run.effects) {
        glColor3f(1.0f, 0.0f, 0.0f);
        drawEffect(slot);
    }
    glDisable(GL_BLEND);
}

static void drawStateDisplay()
{
    switch (world.run.gameState) {
    case StatePlaying:
        drawHud();
        drawScore();
        break;
    case StateScoreList:
    case StateNameEntry:
        drawScore();
        drawScoreTable();
        drawTablePicture();
        break;
    case StateTitle:
        drawTitlePicture();
        drawTitleControlsNote();
        break;
    case StateControls: drawControlsScreen(); break;
    }
}

static void drawRiver()
{
    const bool playing = world.run.gameState == StatePlaying;
    const int32_t top = topLayer();
    const int32_t under = lowestCrashLayer();
    for (int32_t layer = 1; layer <= top; ++layer) {
        if (playing && layer == under)
            drawPlayerBelowObstacles();
        drawObjectPass(layer);
    }
    if (playing && under > top)
        drawPlayerBelowObstacles(); // nothing to pass under: drawn over the river all the same
    if (playing && world.game.playerAlive)
        drawPlayerAboveObstacles();
}

// Reads the world and changes nothing in it: a frame can be drawn any number of times.
void drawFrame()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (gameFrozen()) {
        drawPausedWord();
        if (world.run.replaying)
            drawReplayMark();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        return;
    }
    drawWater();
    drawRiver();
    drawEffects();
    drawStateDisplay();
    if (world.run.replaying)
        drawReplayMark();
}
