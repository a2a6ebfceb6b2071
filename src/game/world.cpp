// The world: the table of kinds, the spawner's attempts, the crocodile, the river-object and
// effect pools, and the game variables with their two resets.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/game_local.h"

const int32_t playerSequence[8] = {0, 1, 2, 3, 4, 3, 2, 1}; // five frames played forth and back
const int32_t piranhaSequence[4] = {0, 1, 2, 1};
const int32_t stillSequence[1] = {0};

const char *const pictureSetNames[PictureSetCount] = {
    "none",   "croco", "crocoRed", "piranha", "stone", "trunk",   "effect", "water",
    "digits", "plus",  "combo",    "score",   "heart", "letters", "title",  "table",
};

constexpr Tint Plain{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Tint Silhouette{0.0f, 0.0f, 0.0f, 0.6f}; // piranhas show as dark shapes under water

// The spawner's attempts; kinds name theirs by index.
constexpr int32_t PiranhaStream = 0;
constexpr int32_t ObstacleStream = 1;

// Rows in the order of ActorKind. Sizes and speeds are world units (per second); speeds keep the
// double constants the spawner was tuned with and are rounded where they are stored.
const ActorKindInfo actorKinds[ActorKindCount] = {
    // The crocodile: starts at (-5, 0) and paddles at a pace the tick sets every tick.
    {"player", 5.2f,          0.8f,        6.5f,  1.82f,          -5.0f, 0.0, 0.0,
     0,        0.0,           ContactNone, false, false,          -1,    0,   0,
     Plain,    PicturesCroco, 1,           5,     playerSequence, 8},
    // Drifts with the current until something grounded holds it; 3 of 10 obstacles.
    {"trunk",       4.0f,  0.8f, 5.2f,           1.6f, 15.0f, -5.0,  0.0,           0, 0.0,
     ContactCrash,  false, true, ObstacleStream, 3,    3,     Plain, PicturesTrunk, 3, 1,
     stillSequence, 1},
    // Rolls slowly along the river bed; 7 of 10 obstacles.
    {"stone",       1.2f, 1.2f,  1.6f,           1.6f, 15.0f, -3.0,  0.0,           0, 0.0,
     ContactCrash,  true, false, ObstacleStream, 7,    2,     Plain, PicturesStone, 3, 1,
     stillSequence, 1},
    // Swims upstream at 3.0 to 4.9, and faster fish paddle faster.
    {"piranha",
     0.7f,
     0.3f,
     0.9f,
     0.6f,
     -15.0f,
     3.0,
     0.1,
     20,
     0.6,
     ContactEatOrBite,
     false,
     false,
     PiranhaStream,
     1,
     1,
     Silhouette,
     PicturesPiranha,
     1,
     3,
     piranhaSequence,
     4},
};

KindTable kindTable = {actorKinds, ActorKindCount};

// The piranha chance is capped at 0.04, reached at 195 seconds played; the obstacle chance keeps
// growing. A piranha's speed is drawn before its row, an obstacle's row before its kind.
const SpawnStream spawnStreams[SpawnStreamCount] = {
    {0.012, 0.000144, 0.04f, {SpawnDrawSpeed, SpawnDrawRow}},
    {0.015, 0.000096, HUGE_VALF, {SpawnDrawRow, SpawnDrawKind, SpawnDrawVariant, SpawnDrawSpeed}},
};

World world = worldAtProgramStart();

const ActorKindInfo &kindInfo(ActorKind kind) { return kindTable.rows[kind]; }

void clearActor(Actor &actor)
{
    std::memset(&actor, 0, sizeof actor);
    actor.frameSet = PicturesNone;
    actor.animSequence = stillSequence;
    actor.animLength = 1;
}

Actor actorOfKind(ActorKind kind)
{
    const ActorKindInfo &info = kindInfo(kind);
    Actor actor;
    clearActor(actor);
    actor.width = info.width;
    actor.height = info.height;
    actor.x = info.entryX;
    actor.layer = info.layer;
    actor.drawWidth = info.drawWidth;
    actor.drawHeight = info.drawHeight;
    actor.vx = static_cast<float>(info.baseSpeed);
    actor.kind = kind;
    actor.active = true;
    actor.grounded = info.grounded;
    actor.frameSet = info.pictures;
    actor.frameCount = info.frameCount;
    actor.animSequence = info.animSequence;
    actor.animLength = info.animLength;
    return actor;
}

static void writeScoreTextOf(GameVariables &game)
{
    // Only the lowest eight digits fit the display.
    std::snprintf(game.scoreText, sizeof game.scoreText, "%08u",
                  static_cast<unsigned>(game.score % 100000000u));
}

// The program's start and a new game set the same values but for one: a new game writes 0
// combo points (never read, since the first eat of a game always gives 10).
GameVariables freshGameVariables(VariableReset reset)
{
    GameVariables game{};
    game.player = actorOfKind(KindPlayer);
    game.score = 0;
    writeScoreTextOf(game);
    game.lives = MaxLives;
    game.playerAlive = true;
    game.comboPoints = reset == ResetNewGame ? 0 : BasePoints;
    game.comboWindow = NoComboWindowSeconds;
    game.extraLifeTimer = ExtraLifeBlinkSeconds;
    return game;
}

static RunState runAtProgramStart()
{
    RunState run{};
    run.gameState = StateTitle;
    run.randomState = 1;
    for (Actor &slot : run.riverObjects)
        clearActor(slot);
    return run;
}

World worldAtProgramStart()
{
    return World{runAtProgramStart(), freshGameVariables(ResetProgramStart)};
}

void createWorldPools()
{
    RunState &run = world.run;
    std::memset(run.effects, 0, sizeof run.effects);
    for (Actor &slot : run.riverObjects)
        clearActor(slot);
    std::memset(run.groundedIndices, 0, sizeof run.groundedIndices);
    std::memset(run.floatingIndices, 0, sizeof run.floatingIndices);
    run.groundedCount = 0;
    run.floatingCount = 0;
}

void setupPlayer() { world.game.player = actorOfKind(KindPlayer); }

// A new game leaves the water phases alone, which live in the run, so the river flows on
// without a jump. The crocodile comes back with the variables.
void resetGameVariables(VariableReset reset) { world.game = freshGameVariables(reset); }

void writeScoreText() { writeScoreTextOf(world.game); }

void deactivatePools()
{
    for (Actor &slot : world.run.riverObjects)
        slot.active = false;
    for (Effect &slot : world.run.effects)
        slot.active = false;
}
