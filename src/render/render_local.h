// What only the renderer's own files share: the loaders behind the picture table and the
// drawing steps that the scene composes.
#pragma once

#include <string>
#include <vector>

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

// Lettering over bright water gets a dark edge: copies of it in this colour, moved by these
// offsets (world units at the table's lettering size), down and to both sides.
constexpr Colour OutlineColour{0.0f, 0.03f, 0.08f};
constexpr int OutlineCopies = 5;
constexpr float OutlineOffsets[OutlineCopies][2] = {
    {-0.05f, -0.05f}, {0.05f, -0.05f}, {0.0f, -0.1f}, {-0.05f, 0.05f}, {0.05f, 0.05f}};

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
// The table, the row blueRow (-1 for none) in the naming blue, the row edgedRow (-1 for none)
// over a dark edge.
void drawScoreTable(const HighScoreTable &table, int32_t blueRow, int32_t edgedRow);
// Whether the row being named shows blue now: it blinks with the time since the death.
bool namedRowBlinks(const GameVariables &game);
void drawTitlePicture();
void drawTablePicture();

// ---- lettering.cpp: running text in the game's lettering ------------------------------------

// The byte that stands for a dash as wide as a slot (its code in Windows-1252), so that a row of
// text keeps one byte a slot.
constexpr char EmDash = '\x97';
// Letters (either case), digits, spaces and the marks : . , - + ? / and EmDash; x and y are the
// first slot's lower left corner; `scale` 1 is the table's lettering, 0.45 a slot and 0.6 high.
void drawLettering(const std::string &text, float x, float y, float scale, size_t most);
void drawLetteringCentred(const std::string &text, float centreX, float y, float scale);
// Over a dark outline, to read on any water; ends with the current colour set to `colour`.
void drawLetteringShadowed(const std::string &text, float x, float y, float scale,
                           const Colour &colour);
// Rows that never overlap, drawn together in fewer draws than one by one, to the same picture.
struct LetteringRow {
    std::string text;
    float x; // the first slot's lower left corner, world units
    float y;
    float scale;
};
void drawLetteringRows(const std::vector<LetteringRow> &rows);
void drawLetteringRowsShadowed(const std::vector<LetteringRow> &rows, const Colour &colour);
float letteringWidth(const std::string &text, float scale);
constexpr float LetterSlotHeight = 0.6f; // world units at the table's lettering size
// A dark, see-through band, for words that moving trunks and stones may pass under.
void drawDarkBand(float left, float right, float bottom, float top);
// The lettering shadowed over a dark band just larger than it.
void drawLetteringOnBand(const std::string &text, float x, float y, float scale,
                         const Colour &colour);

// ---- gameovermoment.cpp, pausehint.cpp, tablewords.cpp, note.cpp: words over the screens ----

bool showsGameOverMoment(const GameVariables &game); // the two dying seconds
void drawGameOverMoment(const GameVariables &game);
// How far the words move down (world units, 0 or negative) to leave the crocodile uncovered.
float gameOverWordsShift(const Actor &player);
std::string pauseHintText(const std::vector<std::string> &goOnKeys,
                          const std::vector<std::string> &backKeys, bool replaying);
void drawPauseHint(const std::vector<std::string> &goOnKeys,
                   const std::vector<std::string> &backKeys, bool replaying);
std::string tableHeading(GameState state);
void drawTableHeading(GameState state);
void drawTableRanks();
void drawTablePanel(); // behind the heading, the rows and the hint
void drawNewRowBand(int32_t row, bool naming);
void drawNameCursor(int32_t row, int32_t nameLength, float gameOverTimer);
void drawReplayMarks(uint32_t rowsWithReplay);
std::string tableHintText(GameState state, const std::vector<std::string> &startKeys,
                          const std::vector<std::string> &backKeys, uint32_t rowsWithReplay);
void drawTableHint(GameState state, const std::vector<std::string> &startKeys,
                   const std::vector<std::string> &backKeys, uint32_t rowsWithReplay);

// ---- splashes.cpp: what happened on the water, seen by the drawing alone -----------------------

enum SplashKind : int32_t {
    SplashRing,   // where a dive starts and where it surfaces, on the water
    SplashDrop,   // thrown up round the ring
    SplashBubble, // while the crocodile is under, below the obstacles
    SplashBit,    // a piranha eaten
    SplashPuff,   // the crocodile hit
    SplashFlash,  // the moment of a hit: a white disc, there and gone
    SplashSpray,  // water thrown up hard by a hit or a snapping jaw
    SplashKindCount
};

// Ages and births in seconds of game time, as the water's phase counts it.
struct SplashParticle {
    bool active;
    SplashKind kind;
    float x;
    float y;
    float vx; // world units per second, as thrown
    float vy;
    double born;
};

constexpr int SplashSlots = 64;
constexpr uint32_t SplashSeed = 0x5EA1u; // every run of the pool draws the same particles

// The drawing's own record of the splashes, and what it saw of the last world it was given.
struct SplashPool {
    SplashParticle particles[SplashSlots]{};
    double clock = 0.0;
    uint32_t seed = SplashSeed;
    bool seenOnce = false;
    float lastWaterU = 0.0f;
    bool lastDiving = false;
    float lastDiveTimer = 0.0f;
    double nextBubbleAt = 0.0;
    bool lastEffectActive[EffectSlots]{};
    float lastEffectAge[EffectSlots]{};
    double lastHitAt = -1.0e9; // the pool's clock at the last hit: the score shakes after it
};

void resetSplashes(); // an empty pool that has seen nothing, as at the program's start
const SplashPool &splashPool();
// World units the score stands aside while it shakes after a hit; 0 once it has settled.
float scoreShakeX(const SplashPool &splashes);
// Those under water (below the obstacles) or on it (above them).
void drawSplashes(const SplashPool &splashes, bool underWater);

// ---- controls.cpp: the controls screen ------------------------------------------------------

// A key's SDL name as the lettering can show it: letters, digits and spaces, punctuation in
// words ("-" is "minus", "[+]" is "keypad plus").
std::string shownKeyName(const std::string &name);
// The keys an action answers to now as the lettering shows them, "pause or p"; at most two.
std::string keysInWords(const std::vector<std::string> &keys);

// ---- titlekeys.cpp: the title's key panel -------------------------------------------------

// The caps the panel shows, line by line, as lettered.
std::vector<std::string> titleKeyCaps(const std::vector<TitleKeyLine> &lines);
void drawTitleKeyPanel(const std::vector<TitleKeyLine> &lines);
// The panel's frame, drawn under the title picture, and where its bottom edge stands for so
// many lines (world units): it grows downwards with them.
void drawTitleFrame(size_t lines);
float titleFrameBottom(size_t lines);
