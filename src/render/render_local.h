// What only the renderer's own files share: the loaders behind the picture table and the
// drawing steps that the scene composes.
#pragma once

#include <string>

#include "render/render.h"

// ---- textures.cpp ----------------------------------------------------------------------------

TextureName loadTextureRgb(const char *path);
TextureName loadTextureRgba(const char *path);
void loadSheetRgba(TextureName *destination, int32_t count, const char *path);
void loadSheetAlpha(TextureName *destination, int32_t count, const char *path);
// The colour-keyed loaders: the game's own pictures carry their transparency, so it uses
// neither; they are kept for pictures drawn against a key colour.
TextureName loadTextureKeyed(const char *path, uint32_t key, uint32_t replacement);
void loadSheetKeyed(TextureName *destination, int32_t count, const char *path, uint32_t key,
                    uint32_t replacement);

void loadSheetRed(TextureName *destination, int32_t count, const char *path);

// ---- sprites.cpp -----------------------------------------------------------------------------

// An opaque colour for the current OpenGL colour: the HUD's and the screens' lettering.
struct Colour {
    float red;
    float green;
    float blue;
};
void setColour(const Colour &colour);

float lerp(float a, float b, float t);
void drawActor(const Actor &actor, float shiftX);
void drawActorInLayer(const Actor &actor, int32_t layer);
void drawEffect(const Effect &effect);
void drawGlyphQuad(TextureName texture, float slotX, float bottom, float top);

// An untextured quad in the current colour, at depth 0: bars, squares and panels.
void drawPlainQuad(float left, float right, float bottom, float top);
// Every textured quad shows its whole texture upright.
void drawTexturedQuad(float left, float right, float bottom, float top, float z);

// ---- scene.cpp -------------------------------------------------------------------------------

void drawWater(const World &shown);
void drawDivingPlayer(const World &shown);
void drawDyingPlayer(const World &shown);
void drawPlayerAboveObstacles(const World &shown);

// ---- hud.cpp: the pieces the screens' displays are made of ------------------------------------

void drawHud(const GameVariables &game); // the combo bar and the lives
void drawScore(const GameVariables &game);
void drawPausedWord();
// The table, the row blueRow (-1 for none) in the naming blue.
void drawScoreTable(const HighScoreTable &table, int32_t blueRow);
// Whether the row being named shows blue now: it blinks with the time since the death.
bool namedRowBlinks(const GameVariables &game);
void drawTitlePicture();
void drawTablePicture();

// ---- controls.cpp: the controls screen ------------------------------------------------------

// A key's SDL name as the lettering can show it: letters, digits and spaces, punctuation in
// words ("-" is "minus", "[+]" is "keypad plus").
std::string shownKeyName(const std::string &name);
// On the title: the key of the controls screen below the picture, and over the picture's key
// panel, once any key is rebound, the way to the screen that shows them.
void drawTitleControlsNote(const TitleView &view);
