// Shared set-up of the drawing tests: one real OpenGL window, small made-up textures, a clean
// world for every test, and reading the picture back in world coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_local.h"

struct Rgb {
    int r;
    int g;
    int b;
};

// A stretch of same-coloured, non-black pixels along a row (left, right in world x) or a column
// (left, right standing for bottom, top in world y).
struct ColourRun {
    Rgb colour;
    float left;
    float right;
};

constexpr int WindowWidth = 800;
constexpr int WindowHeight = 600;
constexpr float PixelsPerUnit = 40.0f;

// Opens the window once per test program (idempotent, so another environment may do it first).
void openTestWindow();

// An RGBA texture of one colour; 4 x 4 texels.
TextureName makeSolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
// A 256 x 256 RGB texture whose texel (i, j) has red i and green j, sampled nearest, so a pixel
// tells which texture coordinate was drawn there.
TextureName makeCoordinateTexture();
constexpr int CoordinateTextureSize = 256;

// Puts made-up textures into every texture variable: white by default, and the glyphs with
// their index in red (digits 20 + 20 d, letters 40 + 8 i), green and blue full.
void installTestTextures();
int digitCode(int digit);
int letterCode(int letter);

// A clean world: pools empty, game variables at their start values, player set up, playing,
// not paused, high-score table empty, test textures installed.
void resetDrawingWorld();

// Black frame, identity model-view matrix, the state drawFrame expects at entry, and OpenGL's
// default blend function.
void beginFrame();
// The current world's frame as the main loop would show it: the screen follows the rules, the
// splashes the world, and then the frame is drawn (unblended, not swapped).
void drawFrameAsTheLoop();

Rgb pixelAt(int px, int py);      // px from the left, py from the bottom
Rgb worldPixel(float x, float y); // the pixel whose area holds the world point
std::vector<ColourRun> runsAlongRow(float y, float fromX, float toX);
std::vector<ColourRun> runsAlongColumn(float x, float fromY, float toY);

// The whole frame as RGB rows, bottom row first.
std::vector<uint8_t> readFrameRgb();

::testing::AssertionResult colourNear(const Rgb &actual, const Rgb &expected, int tolerance);
bool isBlack(const Rgb &colour);

// A river object of the kind as the spawner makes it, placed, showing one picture variant.
Actor makeObject(ActorKind kind, float x, float y, int32_t variant = 0);
int glStackDepth();

// Every drawing test starts from a clean world and a black frame.
struct DrawingTest : ::testing::Test {
    void SetUp() override;
};
