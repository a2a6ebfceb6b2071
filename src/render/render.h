// Rendering: textures and sprite sheets loaded at start-up, and all drawing in fixed-function
// OpenGL immediate mode. No OpenGL header here; the names are plain 32-bit integers.
#pragma once

#include <cstdint>

#include "game/game.h"

// An OpenGL texture name, 0 for none.
typedef uint32_t TextureName;

// ---- textures.cpp: the pictures of the data folder as textures and frame sets -----------------

extern TextureName effectTexture;
extern TextureName waterTexture;
extern TextureName crocoFrames[5];
extern TextureName crocoRedFrames[5];
extern TextureName piranhaFrames[3];
extern TextureName digitFrames[10];
extern TextureName plusTexture;
extern TextureName comboTexture;
extern TextureName scoreTexture;
extern TextureName heartTexture;
extern TextureName stoneFrames[3];
extern TextureName trunkFrames[3];
extern TextureName letterFrames[26];
extern TextureName titleTexture;
extern TextureName nonvTexture;

void loadTextures(); // every picture of the data folder, in the game's loading order
// The textures of one of the game's picture sets, frame 0 first; an empty set for PicturesNone.
const TextureName *picturesOf(int32_t set);
TextureName loadTextureRgb(const char *path);
TextureName loadTextureRgba(const char *path);
void loadSheetRgba(TextureName *destination, int32_t count, const char *path);
void loadSheetAlpha(TextureName *destination, int32_t count, const char *path);
// The colour-keyed loaders: the game's own pictures carry their transparency, so it uses
// neither; they are kept for pictures drawn against a key colour.
TextureName loadTextureKeyed(const char *path, uint32_t key, uint32_t replacement);
void loadSheetKeyed(TextureName *destination, int32_t count, const char *path, uint32_t key,
                    uint32_t replacement);

// ---- sprites.cpp: actors, effects and glyphs ------------------------------------------------

float lerp(float a, float b, float t);
void drawActor(const Actor &actor, float shiftX);
void drawActorInLayer(const Actor &actor, int32_t layer);
void drawEffect(const Effect &effect);
void drawGlyphQuad(TextureName texture, float slotX, float bottom, float top);

// ---- scene.cpp: one whole frame -----------------------------------------------------------

void drawFrame();
void drawWater();
void drawDivingPlayer();
void drawPlayerAboveObstacles();

// ---- hud.cpp: heads-up display and screens -----------------------------------------------

void drawHud();
void drawScore();
void drawPausedWord();
void drawScoreTable();
void drawTitlePicture();
void drawTablePicture();
