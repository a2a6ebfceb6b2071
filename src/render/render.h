// Rendering: textures and sprite sheets loaded at start-up, and all drawing in fixed-function
// OpenGL immediate mode. No OpenGL header here; the names are plain 32-bit integers.
#pragma once

#include <cstdint>

#include "game/game.h"

// ---- textures.cpp: the pictures of ./data as textures and frame sets -------------------------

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

void loadAssets();
void loadTextures(); // step 4 of loadAssets alone
TextureName loadTextureRgb(const char *path);
TextureName loadTextureRgba(const char *path);
void loadSheetRgba(TextureName *destination, int32_t count, const char *path);
void loadSheetAlpha(TextureName *destination, int32_t count, const char *path);
void loadSheetRed(TextureName *destination, int32_t count, const char *path);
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
void drawDyingPlayer();
void drawDivingPlayer();
void drawPlayerAboveObstacles();

// ---- hud.cpp: heads-up display and screens -----------------------------------------------

void drawHud();
void drawScore();
void drawPausedWord();
void drawScoreTable();
void drawTitlePicture();
void drawTablePicture();
