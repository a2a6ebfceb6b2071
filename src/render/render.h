// Rendering: textures and sprite sheets loaded at start-up, and all drawing in fixed-function
// OpenGL immediate mode. No OpenGL header here; the names are plain 32-bit integers.
#pragma once

#include <cstdint>
#include <string>

#include "game/game.h"

// An OpenGL texture name, 0 for none.
typedef uint32_t TextureName;

// ---- textures.cpp: the pictures of the data folder as textures and frame sets -----------------

constexpr int MaxFramesPerSet = 26;    // the letters, the largest set
constexpr int PictureSetCapacity = 32; // the game's sets, and room for sets added to it

// How a picture file's pixels become textures.
enum PictureLoad : int32_t {
    LoadRgb,        // opaque
    LoadRgba,       // with its transparency
    LoadAlpha,      // a grey picture that is all transparency: drawn in the current colour
    LoadRedShifted, // RGBA with green turned into red of the same strength
};

// One picture file of the data folder and the frames of a set it fills: strips from the bottom
// of the picture up, frame firstFrame first.
struct PictureFile {
    PictureSet set;
    const char *file;
    int32_t firstFrame;
    int32_t frames;
    PictureLoad load;
};

// Every set's textures, frame 0 first; texture name 0 where nothing was loaded.
struct Textures {
    TextureName frames[PictureSetCapacity][MaxFramesPerSet];
};
extern Textures textures;

// The game's pictures in its loading order.
extern const PictureFile pictureFiles[];
extern const int PictureFileCount;

// Loads one file into its set's frames; a picture that cannot be read leaves them 0.
void loadPictureFile(const PictureFile &picture);
void loadTextures(); // every picture of the data folder, in the game's loading order
// The textures of one of the game's picture sets, frame 0 first; an empty set for PicturesNone.
const TextureName *picturesOf(PictureSet set);
// ---- scene.cpp: one whole frame -----------------------------------------------------------

// A short note over the frame on what a key just did (the sound level, the screen, a replay's
// speed): the shell says what and since when, the drawing fades it out.
constexpr float NoteSeconds = 1.5f;
struct ScreenNote {
    std::string text;          // empty: no note
    float barShare = -1.0f;    // a level bar after the text, 0 to 1; below 0: none
    float shownSeconds = 0.0f; // how long it has been up
};

// What the shell shows with a frame besides the world.
struct FrameExtras {
    uint32_t rowsWithReplay = 0; // bit r: row r of the table has a replay to watch
    ScreenNote note;
};

void drawFrame(const FrameExtras &extras = {}); // the current world
// A frame `alpha` of a tick after `previous`, the world one tick before `current`: what moves is
// drawn between the two, the state display as `current` has it.
void drawFrameBetween(const World &previous, const World &current, float alpha,
                      const FrameExtras &extras = {});

// ---- water.cpp: the river's water --------------------------------------------------------------

// How the two layers of water reach the window: one pass through two texture units where the
// OpenGL has them (1.3, or its multitexture and combiner extensions), else one pass each.
enum WaterPasses : int32_t { WaterPassesByDriver, WaterTwoPasses, WaterOnePass };
// Tests and benchmarks force one way; WaterPassesByDriver goes back to the driver's choice.
void setWaterPasses(WaterPasses passes);
// The way the next frame draws the water; needs a current OpenGL context.
WaterPasses waterPassesInUse();
