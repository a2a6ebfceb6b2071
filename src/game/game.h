// Game simulation and game flow: the world records and variables, the fixed-step tick,
// collisions, the spawner, game over, and the states with their key commands. No SDL, OpenGL
// or OpenAL here: the rules run without a window, speak in their own key codes and reach
// sound and pictures only through the identifiers and the sink below.
#pragma once

#include <cmath>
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
    StateControls = 4, // the player's keys and pad buttons, reached from the title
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
// Laptops often have no Pause key and a Right Ctrl in an awkward place, so P and Space pause and
// dive too. The shell sends them as KeyPause and KeyRightCtrl; the rules still answer P and
// Space themselves, in a game only, as the replays recorded before did.
constexpr int32_t KeyLetterP = 'p';

// Modifier bits that travel with a key press.
constexpr uint32_t ModLeftAlt = 1u;

void pressKey(int32_t key, uint32_t modifiers);
void releaseKey(int32_t key);
// The window lost the keyboard or was iconified: a game in progress pauses as the pause key
// would pause it, and stays paused until the player resumes it. Other screens carry on.
void pauseForLostFocus();
// The pause key freezes only a game in progress: no tick runs, the pause shows and the music
// is held.
bool gameFrozen();
// A game in its dying seconds hands its score over now, and the live recording ends, before
// anything replaces the world: a new game, or the viewer's copy of it for a replay.
void settleDyingGame();
void startNewGame();
void returnToTitle();
void openScoreList(); // the title's way to the score list

// ---- world.cpp: the kinds, the records of the world and their resets ------------------------

// The kinds of actor, rows of the kind table. Only the table and its users through it give a
// kind a meaning: the rules and the drawing look up what a kind does, never which one it is.
enum ActorKind : int32_t {
    KindPlayer = 0,
    KindTrunk = 1,
    KindStone = 2,
    KindPiranha = 3,
    ActorKindCount
};

// The picture sets of the game, by name: the actors' first, then those of the display. The
// renderer loads each from its files; the rules only choose among them.
enum PictureSet : int32_t {
    PicturesNone = 0,
    PicturesCroco,
    PicturesCrocoRed,
    PicturesPiranha,
    PicturesStone,
    PicturesTrunk,
    PicturesEffect,
    PicturesWater,
    PicturesDigits,
    PicturesPlus,
    PicturesCombo,
    PicturesScore,
    PicturesHeart,
    PicturesLetters,
    PicturesTitle,
    PicturesTable,
    PictureSetCount
};
// Each set's name, as the headless runner prints it.
extern const char *const pictureSetNames[PictureSetCount];

enum EffectKind : int32_t {
    EffectNone = 0,
    EffectHit = 1,
    EffectPoints = 2,
};

struct Actor {
    float width; // hit box, centred on (x, y)
    float height;
    float x;
    float y;
    int32_t layer; // draw pass, from the kind table
    float drawWidth;
    float drawHeight;
    float vx; // world units per second
    ActorKind kind;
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

struct Effect {
    float x;
    float y;
    float z;
    float age;
    float lifetime;
    float startScale;
    float endScale;
    bool active;
    PictureSet texture; // always PicturesEffect
    EffectKind kind;
    int32_t points;
};

// What meeting the crocodile does to it.
enum ContactRule : int32_t {
    ContactNone = 0,     // passes by
    ContactCrash = 1,    // costs a life, unless the crocodile is under water
    ContactEatOrBite = 2 // eaten when met ahead of the crocodile's front, else it bites
};

extern const int32_t playerSequence[8];
extern const int32_t piranhaSequence[4];
extern const int32_t stillSequence[1];

// The spawner's independent attempts, rows of spawnStreams; a kind names the one that sends it.
enum SpawnStreamId : int32_t {
    SpawnNever = -1, // the kind is never spawned
    StreamPiranhas = 0,
    StreamObstacles = 1,
    SpawnStreamCount
};

// Colour and opacity a kind is drawn in, multiplying its pictures' own.
struct Tint {
    float red;
    float green;
    float blue;
    float alpha;
};

// Everything that makes one kind of actor what it is, for the rules and the drawing alike. A
// new kind of river object is a new row here and its pictures. Rows name their fields, and a
// field a row leaves out takes the value given here, so a new field touches only the rows that
// need something else.
struct ActorKindInfo {
    const char *name = nullptr;
    float width = 0.0f; // hit box, world units
    float height = 0.0f;
    float drawWidth = 0.0f; // textured quad, world units
    float drawHeight = 0.0f;
    float entryX = 0.0f;    // world units: where it is born, the side it enters from
    float baseSpeed = 0.0f; // world units per second; below 0 it travels left
    float speedStep = 0.0f; // a random number of steps is added to the base speed
    int32_t speedSteps = 0; // 1 or fewer: the speed is not drawn
    // Distance covered per animation step, whichever way it travels; 0: the animation stands
    // still (or, for the crocodile, the tick sets its pace).
    float strokeUnits = 0.0f;
    ContactRule contact = ContactNone;
    bool grounded = false;                  // held by the river bed from birth
    bool runsAground = false;               // stopped by anything the river bed holds
    SpawnStreamId spawnStream = SpawnNever; // which of the spawner's attempts sends it
    int32_t spawnShare = 0;                 // its share of that attempt's kind draw
    int32_t layer = 0;                      // draw pass, bottom to top; 0 is the crocodile's own
    Tint tint = {1.0f, 1.0f, 1.0f, 1.0f};
    PictureSet pictures = PicturesNone;
    int32_t variants = 1; // pictures in the set to choose from (one frame each)
    int32_t frameCount = 1;
    const int32_t *animSequence = stillSequence;
    int32_t animLength = 1;
};

// The kinds in force: the game's own table, or a test's copy with rows of its own.
struct KindTable {
    const ActorKindInfo *rows;
    int32_t count;
};
extern const ActorKindInfo actorKinds[ActorKindCount];
extern KindTable kindTable;
const ActorKindInfo &kindInfo(ActorKind kind);

// What one spawner attempt draws for its candidate, in this order, until SpawnDrawEnd. The
// order of the draws is part of the rules: it decides which random value goes where.
enum SpawnDraw : int32_t {
    SpawnDrawEnd = 0,
    SpawnDrawRow,     // the starting row, from bottom to top
    SpawnDrawKind,    // one of the stream's kinds, by their shares
    SpawnDrawVariant, // one of the kind's pictures, where it has several
    SpawnDrawSpeed,   // a speed from the kind's range, where it has one
};
constexpr int SpawnDrawSteps = 5;

// One of the spawner's independent attempts per tick; its chance grows with the seconds played.
struct SpawnStream {
    double baseChance = 0.0;      // per tick at 0 seconds played
    double chancePerSecond = 0.0; // growth per second played
    float chanceCap = HUGE_VALF;  // the chance never exceeds this; unbounded unless a row says
    SpawnDraw draws[SpawnDrawSteps] = {};
};
extern const SpawnStream spawnStreams[SpawnStreamCount];

constexpr int RiverObjectSlots = 50;
constexpr int EffectSlots = 10;
constexpr int MaxLives = 8;
constexpr int ScoreTextBytes = 9; // eight digits and the terminating zero

// What lasts the whole run: the screen, the pause, the held arrows, the generator, the water
// and the river with its pools.
struct RunState {
    GameState gameState;
    bool paused;
    bool downHeld;
    bool upHeld;
    bool rightHeld;
    bool leftHeld;
    bool quitRequested; // the main loop returns once the current drain of the queue is done
    // A recorded game is being played back: the keys come from the replay, nothing is recorded
    // and the game over leaves the high-score table alone.
    bool replaying;
    uint32_t randomState;
    float waterPhaseU;
    float waterPhaseV;
    Actor riverObjects[RiverObjectSlots];
    Effect effects[EffectSlots];
};

// What a new game starts afresh: the crocodile, the score, the lives, the combo and the timers.
struct GameVariables {
    Actor player;
    uint32_t score;
    char scoreText[ScoreTextBytes];
    int32_t lives;
    bool playerAlive;
    int32_t comboPoints;
    float comboTimer;
    float comboWindow;
    float extraLifeTimer;
    float invulnerableTimer;
    bool diving;
    float diveTimer;
    float secondTimer;
    uint32_t secondsPlayed;
    float gameOverTimer;
    bool gameOverHandled;
};

// The whole state of the rules: a copy of it is the game at that tick.
struct World {
    RunState run;
    GameVariables game;
};
extern World world;

// The two moments the game variables are reset: the program's start and a new game.
enum VariableReset { ResetProgramStart, ResetNewGame };

// The world as the program starts: title screen, empty river, the crocodile at its start.
World worldAtProgramStart();
// The variables a game starts from, at the program's start or at a new game.
GameVariables freshGameVariables(VariableReset reset);
void clearActor(Actor &actor);
// An actor of the kind as it is born, at the kind's entry point; the spawner fills in what it
// draws at random.
Actor actorOfKind(ActorKind kind);
void createWorldPools(); // effects and riverObjects, all empty
void setupPlayer();      // the crocodile's record at its start position
void resetGameVariables(VariableReset reset);
void writeScoreText();  // scoreText from score
void deactivatePools(); // every river object and effect slot inactive

// ---- tick.cpp: one 0.02 s step -------------------------------------------------------------

constexpr float TickSeconds = 0.02f; // one simulation step: 50 per simulated second
// The water's horizontal phase moves this much every tick in every state and wraps at
// WaterWrap: the drawing tells from it how much game time passed between two worlds it is given.
constexpr float WaterDriftU = 0.01f; // texture widths per tick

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
bool blinkOn(float t, float period);
// The crocodile's pictures as the rules choose them: red while a hit blinks.
PictureSet playerPictures();

// ---- collide.cpp: the crocodile against the river ---------------------------------------------

void spawnEffect(float x, float y, float lifetime, float startScale, float endScale,
                 EffectKind kind, int32_t points);

// ---- spawn.cpp: the random generator and the river-object spawner -------------------------

constexpr int32_t RandomMax = 32767; // the generator yields 0..RandomMax

// The generator behind randomBelow. The game seeds the built-in one; tools and tests may put
// a scripted source here instead.
typedef int32_t (*RandomSource)();
extern RandomSource randomSource;

void seedRandomGenerator(uint32_t seed);
int32_t nextRandom(); // the built-in 15-bit generator, its state kept in the world
int32_t randomBelow(int32_t n);

// ---- sound.cpp: how the rules make themselves heard ------------------------------------------

enum SoundCue : int32_t {
    CueBite = 0,
    CueCrash = 1,
    CueDeath = 2,
    CueEat = 3,
    CueDive = 4,
    // Played by the shell when a tick has won a life: the rules never play it, so what they
    // record of a game stays as it was.
    CueExtraLife = 5,
    SoundCueCount
};

// Filled by the audio engine at start-up; the headless runner and the tests listen here
// instead. An empty member is silence.
struct SoundSink {
    void (*playCue)(SoundCue cue);
};
extern SoundSink soundSink;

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

// ---- replayformat.cpp, recorder.cpp, replayrun.cpp: replays ----------------------------------
// A game is fully decided by the world at its start and the keys at each tick, so a replay holds
// just those, with check values of the world along the way to catch a replay that goes wrong.

// Bumped whenever a change to the rules would change a replay's outcome; replays of other rules
// versions are refused rather than played wrongly. The reference replays in tests/ are recorded
// again on purpose whenever it changes.
constexpr uint16_t RulesVersion = 1;
constexpr uint16_t ReplayFormatVersion = 1;
constexpr uint32_t ReplayCheckTicks = 250; // a check value of the world this often
// The longest recording: 24 hours of play at 50 ticks a second, where a 10-minute game takes
// 30,000. The recorder stops there and the reader refuses more, so that checking any file the
// game accepts ends in seconds.
constexpr uint32_t MaxReplayTicks = 24u * 60u * 60u * 50u;
// The water's phases stay within 0 to this many texture widths and heights: past it they wrap.
constexpr float WaterWrap = 1.0f;
constexpr const char *ReplayFolderName = "replays";    // beside the score file
constexpr const char *LastReplayFileName = "last.zrp"; // the last game, always
constexpr const char *ReplayFileSuffix = ".zrp";
constexpr int ReplayVersionBytes = 16; // the game's version, zero-padded
constexpr uint8_t NoReplayRow = 0xFF;

// How a recorded game ended.
enum ReplayEnd : uint8_t {
    ReplayEndGameOver = 0, // the hand-off of the final score
    ReplayEndLeft = 1,     // Escape back to the title
    ReplayEndClosed = 2,   // the window closed, or left Alt with F4
};

// One rules-relevant key event; `tick` counts the ticks the game had run when it arrived.
struct ReplayEvent {
    uint32_t tick;
    int32_t key;
    bool press;
};

// What the world was after `tick` ticks: enough to say what went wrong on a desync.
struct ReplayCheck {
    uint32_t tick;
    uint32_t randomState;
    uint32_t score;
    int32_t lives;
    uint32_t positions; // CRC-32 of the crocodile's and the active river objects' places
};

struct Replay {
    uint16_t formatVersion = ReplayFormatVersion;
    uint16_t rulesVersion = RulesVersion;
    std::string gameVersion;
    uint64_t gameId = 0; // links a table row's replay to it; also tells games apart
    int64_t date = 0;    // seconds since 1970, UTC, when the game started
    uint8_t name[NameBytes] = {};
    uint8_t row = NoReplayRow; // the row the game earned when it ended
    ReplayEnd end = ReplayEndGameOver;
    // The world a game starts from, beyond what a new game resets.
    uint32_t startRandomState = 0;
    uint8_t startHeldArrows = 0; // bits: up, down, right, left
    float startWaterU = 0.0f;
    float startWaterV = 0.0f;
    uint32_t finalScore = 0;
    uint32_t tickCount = 0;
    std::vector<ReplayEvent> events;
    std::vector<ReplayCheck> checks;
};

// The game's version as the build gives it.
const char *gameVersionText();
// The keys the recorder keeps: those that change a game's outcome.
bool keyIsRecorded(int32_t key);
ReplayCheck checkOfWorld(uint32_t tick);
// "" when they agree, else what differs, e.g. "score 120, recorded 130".
std::string differencesOf(const ReplayCheck &recorded, const ReplayCheck &now);
std::string encodeReplay(const Replay &replay);
// Whether the bytes begin as every replay file does, of whatever version.
bool startsAsReplay(const std::string &bytes);
// False with why for bytes that are no replay this game can play: an unknown format, a newer
// one, a truncated or damaged file, another rules version.
bool decodeReplay(const std::string &bytes, Replay &replay, std::string &why);
// Reads and decodes a replay file; false with why, also for a file that is missing, no regular
// file or too large.
bool loadReplayFile(const std::string &path, Replay &replay, std::string &why);

// The recorder: every game from the Enter that starts it to its hand-off or its end. It writes
// last.zrp, the row's replay when the game earned one, and the extra file --record names.
void beginRecording();
void recordKey(int32_t key, bool press);
void noteRecordedTick(); // at the end of every tick
void endRecordingAtHandOff(int32_t row);
void finishRecording(ReplayEnd end);
// Ends the live recording, if any, at the world as it is: a game over when its hand-off has just
// run, else a game left.
void finishRecordingBeforeReset();
void recordGamesAlsoTo(const std::string &path);
// Whether a recording may replace what is at path: nothing, an empty file, or a replay of any
// version; false with why for anything else.
bool recordFileMayBeReplaced(const std::string &path, std::string &why);
// The row being named got its name: its replay takes it too.
void nameRowReplay();
// That named row's replay as its file holds it, for the world's table: empty until the player
// has named the row the last game earned, and again once another game starts.
std::string namedRowReplayBytes();
// The replays folder, empty while the table lives in memory only; last.zrp and the rows'.
std::string replayFolder();
std::string lastReplayPath();
// The replay kept for a table row, found by the game it was (the index beside the replays says
// which), or empty when it has none. A row's file and the pruning of those of rows the table no
// longer holds are written on a thread of their own.
std::string rowReplayPath(int32_t row);
// The same for every row, asked beside the game so that a full or locked replays folder never
// holds up a frame: the answer comes after the replay work queued before the question. Returns
// the question's ticket.
uint32_t askRowReplays();
// True once the latest question, `ticket`, is answered: each row's replay path, "" for none.
bool rowReplaysAnswered(uint32_t ticket, std::vector<std::string> &paths);
// At exit: waits a moment for the rows' files still being written; true when none is left.
bool finishReplayFiles();

// Plays a replay back tick by tick, checking the world against it.
enum ReplayStep { ReplayRunning, ReplayFinished, ReplayDesync };
struct ReplayRun {
    Replay replay;
    uint32_t ticksRun = 0;
    size_t nextEvent = 0;
    size_t nextCheck = 0;
    std::string problem; // ReplayDesync: "desync at tick N: what differs"
};
// Puts the world where the recorded game started.
void startReplayRun(ReplayRun &run);
// One tick with the keys that arrived before it; after the last tick, ReplayFinished.
ReplayStep stepReplayRun(ReplayRun &run);
// Runs the file as fast as it can: true with "score S in N ticks, as recorded", else false with
// why. The world is as it was before.
bool verifyReplay(const std::string &path, std::string &line);
// The same check of a replay's bytes, for whoever must tell a file that is no replay from one
// its own run disproves, and needs the run's own result rather than the file's claim.
enum ReplayCheckOutcome { ReplayUnreadable, ReplayDisproved, ReplayProved };
struct ReplayVerdict {
    ReplayCheckOutcome outcome = ReplayUnreadable;
    std::string line;        // as --verify-replay says it: the reason, or "score S in N ticks..."
    uint32_t score = 0;      // the run's, once it ran
    uint32_t ticks = 0;      // the ticks the run took
    bool handedOver = false; // the run reached the hand-off of its final score: the game ended
};
ReplayVerdict verifyReplayBytes(const std::string &bytes);

// ---- between.cpp: the world between two ticks, for drawing ---------------------------------

// What is drawn a fraction `alpha` (0 to 1) of a tick after `previous`, the world one tick
// before `current`: positions, the water's phases and the depth of a dive are blended; what
// appeared, vanished or jumped since (a spawn, the water wrapping, a new game), and everything
// else (animation frames, the score, the lives, the blinks), is taken from `current`.
World worldBetween(const World &previous, const World &current, float alpha);
