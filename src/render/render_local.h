// What only the renderer's own files share: the red crocodile's loader and the drawing steps
// that the scene composes.
#pragma once

#include "render/render.h"

// ---- textures.cpp ----------------------------------------------------------------------------

void loadSheetRed(TextureName *destination, int32_t count, const char *path);

// ---- sprites.cpp -----------------------------------------------------------------------------

// Every textured quad shows its whole texture upright.
void drawTexturedQuad(float left, float right, float bottom, float top, float z);

// ---- scene.cpp -------------------------------------------------------------------------------

void drawDyingPlayer(const World &shown);
