// The river under every screen: the water, the river objects pass by pass with the crocodile
// between them, the pop-up effects; and the frame of a frozen game.
#include <algorithm>
#include <cmath>

#include <GL/gl.h>

#include "render/render_local.h"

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

static void drawObjectPass(const World &shown, int32_t layer)
{
    for (const Actor &slot : shown.run.riverObjects) {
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
static Actor plainPlayer(const World &shown)
{
    Actor player = shown.game.player;
    player.frameSet = kindInfo(player.kind).pictures;
    return player;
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
void drawDyingPlayer(const World &shown)
{
    const float k = std::min(shown.game.gameOverTimer / DyingSeconds, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glPushMatrix();
    glColor4f(1.0f - k, 1.0f - k, 1.0f - k, 1.0f - k);
    drawPlayerScaled(plainPlayer(shown), 1.0f - DyingShrink * k);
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
void drawDivingPlayer(const World &shown)
{
    const float k = shown.game.diveTimer / UnderwaterSeconds;
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glPushMatrix();
    const float scale = lerp(1.0f, DiveSmallestScale, static_cast<float>(std::sin(Pi * k)));
    setDiveColour(k);
    drawPlayerScaled(plainPlayer(shown), scale);
    glPopMatrix();
    glDisable(GL_BLEND);
}

static void drawPlayerBelowObstacles(const World &shown)
{
    if (!shown.game.playerAlive)
        drawDyingPlayer(shown);
    else if (shown.game.diving && shown.game.diveTimer < UnderwaterSeconds)
        drawDivingPlayer(shown);
}

void drawPlayerAboveObstacles(const World &shown)
{
    const GameVariables &game = shown.game;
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

static void drawEffects(const World &shown)
{
    glEnable(GL_BLEND);
    for (const Effect &slot : shown.run.effects) {
        glColor3f(1.0f, 0.0f, 0.0f);
        drawEffect(slot);
    }
    glDisable(GL_BLEND);
}

static void drawRiver(const World &shown)
{
    const bool playing = shown.run.gameState == StatePlaying;
    const int32_t top = topLayer();
    const int32_t under = lowestCrashLayer();
    for (int32_t layer = 1; layer <= top; ++layer) {
        if (layer == under)
            drawSplashes(splashPool(), true);
        if (playing && layer == under)
            drawPlayerBelowObstacles(shown);
        drawObjectPass(shown, layer);
    }
    if (under > top)
        drawSplashes(splashPool(), true);
    if (playing && under > top)
        drawPlayerBelowObstacles(shown); // nothing to pass under: drawn over the river all the same
    if (playing && shown.game.playerAlive)
        drawPlayerAboveObstacles(shown);
    drawSplashes(splashPool(), false);
}

void drawRiverScene(const World &shown)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawWater(shown);
    drawRiver(shown);
    drawEffects(shown);
}

void drawPausedFrame(bool replayMark, const std::vector<std::string> &goOnKeys,
                     const std::vector<std::string> &backKeys)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawPausedWord();
    drawPauseHint(goOnKeys, backKeys, replayMark);
    if (replayMark)
        drawReplayMark();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
