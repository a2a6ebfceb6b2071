// Game simulation: the world records and variables, the fixed-step tick, collisions, the
// spawner and game over. No SDL, OpenGL or OpenAL here: the rules run without a window.
#pragma once

#include <cstdint>

// An OpenGL texture name, 0 for none. The names themselves are made by the renderer.
typedef uint32_t TextureName;

// ---- world.cpp: records, pools and game variables ---------------------------------------

enum ActorKind : int32_t {
    KindPlayer = 0,
    KindTrunk = 1,
    KindStone = 2,
    KindPiranha = 3,
};

struct Actor {
    float width;  // hit box, centred on (x, y)
    float height;
    float x;
    float y;
    int32_t layer; // draw pass: 0 player, 1 piranhas, 2 stones, 3 trunks
    float drawWidth;
    float drawHeight;
    float vx; // world units per second
    int32_t kind;
    bool active;
    bool grounded;
    const TextureName *frameSet; // frame i is frameSet[i]
    int32_t frameCount;
    int32_t animStep;
    float stepDuration; // seconds per animation step, 0 freezes
    float stepTimer;
    const int32_t *animSequence; // maps animStep to a frame number
    int32_t animLength;
};

enum EffectKind : int32_t {
    EffectHit = 1,
    EffectPoints = 2,
};

struct Effect {
    float x;
    float y;
    float z;
    float age;
    float lifetime;
    float startScale;
    float endScale;
    bool active;
    uint32_t texture;
    int32_t kind;
    int32_t points;
};

constexpr int RiverObjectSlots = 50;
constexpr int EffectSlots = 10;
constexpr int MaxLives = 8;

extern const int32_t playerSequence[8];
extern const int32_t piranhaSequence[4];
extern const int32_t stillSequence[1];

extern Actor player;
extern Actor riverObjects[RiverObjectSlots];
extern Effect effects[EffectSlots];
extern int32_t groundedIndices[RiverObjectSlots];
extern int32_t groundedCount;
extern int32_t floatingIndices[RiverObjectSlots];
extern int32_t floatingCount;

extern uint32_t score;
extern char scoreText[9];
extern int32_t lives;
extern bool playerAlive;
extern int32_t comboPoints;
extern float comboTimer;
extern float comboWindow;
extern float extraLifeTimer;
extern float invulnerableTimer;
extern bool diving;
extern float diveTimer;
extern float secondTimer;
extern uint32_t secondsPlayed;
extern float gameOverTimer;
extern bool gameOverHandled;
extern float waterPhaseU;
extern float waterPhaseV;

void clearActor(Actor &actor);
void createWorldPools();    // effects, riverObjects and the index lists, all empty
void setupPlayer();         // the crocodile's record at its start position
void resetGameVariables();  // every game variable back to its value at program start
void writeScoreText();      // scoreText from score
void deactivatePools();     // every river object and effect slot inactive

// ---- tick.cpp: one 0.02 s step ----------------------------------------------------------

void simulationTick();
void updateActor(Actor &actor);
bool blinkOn(float t, float period);

// ---- collide.cpp: the crocodile against the river, trunks against stones ----------------

struct Contact {
    bool hit;
    float x;
    float y;
};

bool intervalOverlap(float a, float b, float c, float d);
Contact boxContact(const Actor &first, const Actor &second);
void spawnEffect(float x, float y, float lifetime, float startScale, float endScale,
                 int32_t kind, int32_t points);
void collidePlayer();
void groundFloatingObjects();

// ---- spawn.cpp: the random generator and the river-object spawner -----------------------

constexpr int32_t RandomMax = 32767; // the generator yields 0..RandomMax

// The generator behind randomBelow. The game seeds the built-in one; tools and tests may put
// a scripted source here instead.
typedef int32_t (*RandomSource)();
extern RandomSource randomSource;

void seedRandomGenerator(uint32_t seed);
int32_t nextRandom(); // the built-in 15-bit generator
int32_t randomBelow(int32_t n);
void spawnRiverObjects();
void placeRiverObject(const Actor &candidate);

// ---- gameover.cpp: the death and the single hand-off to the score table -----------------

void checkDeath();
void advanceGameOverClock();
