// Game simulation and game flow: the world records and variables, the fixed-step tick,
// collisions, the spawner, game over, and the states with their key commands. No SDL, OpenGL
// or OpenAL here: the rules run without a window, speak in their own key codes and reach
// sound and pictures only through the identifiers and the sink below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/store.h"

// ---- flow.cpp: game states, the pause, the held arrows and the key commands ------------------

enum GameState : int32_t {
    StateTitle = 0,
    StatePlaying = 1,
    StateScoreList = 2,
    StateNameEntry = 3,
};

// The game's key codes. Keys that type a character use its ASCII code (the name editor's
// KeyBackspace, KeyReturn and KeySpace among them, and the lower-case letters); keys without
// a character have codes from 256 up, which the name editor ignores.
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyUp = 256;
constexpr int32_t KeyDown = 257;
constexpr int32_t KeyRight = 258;
constexpr int32_t KeyLeft = 259;
constexpr int32_t KeyRightCtrl = 260;
constexpr int32_t KeyPause = 261;
constexpr int32_t KeyF4 = 262;
constexpr int32_t KeyOther = 511; // any key the game gives no meaning
// Laptops often have no Pause key and a Right Ctrl in an awkward place, so a game in progress
// also pauses with P and dives with Space (KeySpace). Elsewhere both keep their old meaning:
// they type in name entry and do nothing on the other screens.
constexpr int32_t KeyLetterP = 'p';

// Modifier bits that travel with a key press.
constexpr uint32_t ModLeftAlt = 1u;

extern GameState gameState;
extern bool paused;
extern bool downHeld;
extern bool upHeld;
extern bool rightHeld;
extern bool leftHeld;
// Set by the quit commands; the main loop returns once the current drain of the queue is done.
extern bool quitRequested;

void pressKey(int32_t key, uint32_t modifiers);
void releaseKey(int32_t key);
// The window lost the keyboard or was iconified: a game in progress pauses as the pause key
// would pause it, and stays paused until the player resumes it. Other screens carry on.
void pauseForLostFocus();
// The pause key freezes only a game in progress: no tick runs and each frame shows the pause.
bool gameFrozen();
void startNewGame();
void returnToTitle();
void startDive();
// The end of a finished game: its score goes into the table and the screen follows from it.
void handOverFinalScore(uint32_t finalScore);

// ---- world.cpp: records, kinds, pools and game variables -------------------------------------

enum ActorKind : int32_t {
    KindPlayer = 0,
    KindTrunk = 1,
    KindStone = 2,
    KindPiranha = 3,
};
constexpr int ActorKindCount = 4;

// The picture sets of the game, by name. The renderer maps each to its textures; the rules only
// choose among them.
enum PictureSet : int32_t {
    PicturesNone = 0,
    PicturesCroco = 1,
    PicturesCrocoRed = 2,
    PicturesPiranha = 3,
    PicturesStone = 4,
    PicturesTrunk = 5,
    PicturesEffect = 6,
};
constexpr int PictureSetCount = 7;

struct Actor {
    float width; // hit box, centred on (x, y)
    float height;
    float x;
    float y;
    int32_t layer; // draw pass, from the kind table
    float drawWidth;
    float drawHeight;
    float vx; // world units per second
    int32_t kind;
    bool active;
    bool grounded;
    PictureSet frameSet;  // frame i is picture frameVariant + i of the set
    int32_t frameVariant; // stones and trunks pick one of their set's pictures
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
    uint32_t texture; // a PictureSet: always PicturesEffect
    int32_t kind;
    int32_t points;
};

// Draw passes of the world, bottom to top: the crocodile's own pass, then the river objects'.
constexpr int32_t PlayerLayer = 0;
constexpr int32_t PiranhaLayer = 1;
constexpr int32_t StoneLayer = 2;
constexpr int32_t TrunkLayer = 3;

// Everything that makes one kind of actor what it is at birth. A new kind of river object is a
// new row here and its pictures.
struct ActorKindInfo {
    float width; // hit box, world units
    float height;
    float drawWidth; // textured quad, world units
    float drawHeight;
    float entryX;       // world units: where it is born
    double baseSpeed;   // world units per second
    double speedStep;   // a random number of steps is added to the base speed
    int32_t speedSteps; // 1 or fewer: the speed is not drawn
    double strokeUnits; // distance covered per animation step; 0: the animation stands still
    int32_t layer;
    bool grounded; // held by the river bed from birth
    PictureSet pictures;
    int32_t variants; // pictures in the set to choose from (one frame each)
    int32_t frameCount;
    const int32_t *animSequence;
    int32_t animLength;
};

extern const ActorKindInfo actorKinds[ActorKindCount];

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

// The two moments the game variables are reset: the program's start and a new game.
enum VariableReset { ResetProgramStart, ResetNewGame };

void clearActor(Actor &actor);
// An actor of the kind as it is born, at the kind's entry point; the spawner fills in what it
// draws at random.
Actor actorOfKind(ActorKind kind);
void createWorldPools(); // effects, riverObjects and the index lists, all empty
void setupPlayer();      // the crocodile's record at its start position
void resetGameVariables(VariableReset reset);
void writeScoreText();  // scoreText from score
void deactivatePools(); // every river object and effect slot inactive

// ---- tick.cpp: one 0.02 s step -------------------------------------------------------------

constexpr float TickSeconds = 0.02f; // one simulation step: 50 per simulated second

// The visible field in world units, origin at its centre, y upward.
constexpr float FieldLeft = -10.0f;
constexpr float FieldRight = 10.0f;
constexpr float FieldBottom = -7.5f;
constexpr float FieldTop = 7.5f;

constexpr float DyingSeconds = 2.0f;          // from the death to the hand-off of the score
constexpr float UnderwaterSeconds = 2.0f;     // first part of a dive: obstacles pass over
constexpr float DiveSeconds = 4.0f;           // the whole dive
constexpr float ExtraLifeBlinkSeconds = 1.5f; // the newest life blinks this long after winning it
constexpr float NoComboWindowSeconds = 1.0f;  // the combo window when no combo runs
constexpr int32_t BasePoints = 10;            // the first eat of a combo

void simulationTick();
void updateActor(Actor &actor);
bool blinkOn(float t, float period);

// ---- collide.cpp: the crocodile against the river, trunks against stones ---------------------

struct Contact {
    bool hit;
    float x;
    float y;
};

bool intervalOverlap(float a, float b, float c, float d);
Contact boxContact(const Actor &first, const Actor &second);
void spawnEffect(float x, float y, float lifetime, float startScale, float endScale, int32_t kind,
                 int32_t points);
void collidePlayer();
void groundFloatingObjects();

// ---- spawn.cpp: the random generator and the river-object spawner -------------------------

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

// ---- gameover.cpp: the death and the single hand-off to the score table ---------------------

void checkDeath();
void advanceGameOverClock();

// ---- sound.cpp: how the rules make themselves heard ------------------------------------------

enum SoundCue : int32_t {
    CueBite = 0,
    CueCrash = 1,
    CueDeath = 2,
    CueEat = 3,
    CueDive = 4,
};

// Filled by the audio engine at start-up; the headless runner and the tests listen here
// instead. An empty member is silence.
struct SoundSink {
    void (*playCue)(SoundCue cue);
    void (*holdMusic)(bool held); // true while the pause frame shows, false otherwise
};
extern SoundSink soundSink;

void playSound(SoundCue cue);
void holdMusic(bool held);

// ---- keyscript.cpp: recorded keys, for replaying a game exactly
// ----------------------------------

// A key script's lines are "TICK down KEY", "TICK up KEY" and "TICK quit" (the window closed);
// KEY is a letter, a digit or one of up down left right rctrl return escape pause space
// backspace f4 f4+lalt f4+ralt. The headless runner and the test driver replay games from them.
enum ScriptAction { ScriptKeyDown, ScriptKeyUp, ScriptQuit };

struct ScriptedKey {
    long tick; // the key reaches the game right before this tick, counted from 1
    ScriptAction action;
    int32_t key;
    uint32_t modifiers; // held only for this key, as with Alt+F4
};

bool parseWholeNumber(const std::string &text, long low, long high, long &value);
// The script's keys sorted by tick, those of one tick in file order; false with "LINE: bad
// line: TEXT" for the first line that is not of the form.
bool parseKeyScript(const std::string &text, std::vector<ScriptedKey> &script, std::string &error);
void sendScriptedKey(const ScriptedKey &scripted);
