// The REPLAY mark over a game being played back, in the game's own lettering, so that a replay
// is never taken for a game in progress.
#include <GL/gl.h>

#include "render/render_local.h"

constexpr char ReplayWord[] = "REPLAY";
constexpr double ReplayGlyphPitch = 0.45; // world units, as the HUD's lettering
constexpr double ReplayStartX = -1.575;   // world units: centred, as PAUSED
constexpr float ReplayMarkY = 6.5f;       // world units: along the top edge, clear of the HUD
constexpr float ReplayGlyphHeight = 0.6f; // world units

constexpr float ReplayBandMargin = 0.18f; // world units round the word

// The word sits on a dark band: the river's trunks drift along the top edge under it.
void drawReplayMark()
{
    const float left = static_cast<float>(ReplayStartX);
    const float right =
        static_cast<float>(ReplayStartX + ReplayGlyphPitch * (sizeof ReplayWord - 1));
    drawDarkBand(left - ReplayBandMargin, right + ReplayBandMargin, ReplayMarkY - ReplayBandMargin,
                 ReplayMarkY + ReplayGlyphHeight + ReplayBandMargin / 2.0f);
    glColor3f(1.0f, 0.3f, 0.3f);
    glPushMatrix();
    glTranslatef(0.0f, ReplayMarkY, 0.0f);
    for (int i = 0; ReplayWord[i] != '\0'; ++i)
        drawGlyphQuad(picturesOf(PicturesLetters)[ReplayWord[i] - 'A'],
                      static_cast<float>(i * ReplayGlyphPitch + ReplayStartX), 0.0f,
                      ReplayGlyphHeight);
    glPopMatrix();
}
