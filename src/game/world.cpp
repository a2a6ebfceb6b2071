// The world: the table of kinds, the spawner's attempts, the crocodile, the river-object and
// effect pools, and the game variables with their two resets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/game_local.h"

const int32_t playerSequence[8] = {0, 1, 2, 3, 4, 3, 2, 1}; // five frames played forth and back
const int32_t piranhaSequence[4] = {0, 1, 2, 1};
const int32_t stillSequence[1] = {0};

constexpr const char *const pictureSetNames[PictureSetCount] = {
    "none",   "croco", "crocoRed", "piranha", "stone", "trunk",   "effect", "water",
    "digits", "plus",  "combo",    "score",   "heart", "letters", "title",  "table",
};

// A table sized by its enum's count takes a forgotten row silently as all zero: each one is
// checked to hold a filled row for every value.
static_assert(std::all_of(std::begin(pictureSetNames), std::end(pictureSetNames),
                          [](const char *name) { return name != nullptr; }),
              "pictureSetNames needs a name for every PictureSet");

constexpr Tint Silhouette{0.0f, 0.0f, 0.0f, 0.6f}; // piranhas show as dark shapes under water

// Rows in the order of ActorKind. Sizes and speeds are world units (per second); the spawner
// works the speeds and the stroke out in double precision from the values as written here.
constexpr ActorKindInfo actorKinds[ActorKindCount] = {
    // The crocodile: starts at (-5, 0) and paddles at a pace the tick sets every tick.
    {.name = "player",
     .width = 5.2f,
     .height = 0.8f,
     .drawWidth = 6.5f,
     .drawHeight = 1.82f,
     .entryX = -5.0f,
     .pictures = PicturesCroco,
     .frameCount = 5,
     .animSequence = playerSequence,
     .animLength = 8},
    // Drifts with the current until something grounded holds it; 3 of 10 obstacles.
    {.name = "trunk",
     .width = 4.0f,
     .height = 0.8f,
     .drawWidth = 5.2f,
     .drawHeight = 1.6f,
     .entryX = 15.0f,
     .baseSpeed = -5.0f,
     .contact = ContactCrash,
     .runsAground = true,
     .spawnStream = StreamObstacles,
     .spawnShare = 3,
     .layer = 3,
     .pictures = PicturesTrunk,
     .variants = 3},
    // Rolls slowly along the river bed; 7 of 10 obstacles.
    {.name = "stone",
     .width = 1.2f,
     .height = 1.2f,
     .drawWidth = 1.6f,
     .drawHeight = 1.6f,
     .entryX = 15.0f,
     .baseSpeed = -3.0f,
     .contact = ContactCrash,
     .grounded = true,
     .spawnStream = StreamObstacles,
     .spawnShare = 7,
     .layer = 2,
     .pictures = PicturesStone,
     .variants = 3},
    // Swims upstream at 3.0 to 4.9, and faster fish paddle faster.
    {.name = "piranha",
     .width = 0.7f,
     .height = 0.3f,
     .drawWidth = 0.9f,
     .drawHeight = 0.6f,
     .entryX = -15.0f,
     .baseSpeed = 3.0f,
     .speedStep = 0.1f,
     .speedSteps = 20,
     .strokeUnits = 0.6f,
     .contact = ContactEatOrBite,
     .spawnStream = StreamPiranhas,
     .spawnShare = 1,
     .layer = 1,
     .tint = Silhouette,
     .pictures = PicturesPiranha,
     .frameCount = 3,
     .animSequence = piranhaSequence,
     .animLength = 4},
};
static_assert(std::all_of(std::begin(actorKinds), std::end(actorKinds),
                          [](const ActorKindInfo &row) { return row.name != nullptr; }),
              "actorKinds needs a row for every ActorKind");

KindTable kindTable = {actorKinds, ActorKindCount};

// The piranha chance is capped at 0.04, reached at 195 seconds played; the obstacle chance keeps
// growing. A piranha's speed is drawn before its row, an obstacle's row before its kind.
constexpr SpawnStream spawnStreams[SpawnStreamCount] = {
    {.baseChance = 0.012,
     .chancePerSecond = 0.000144,
     .chanceCap = 0.04f,
     .draws = {SpawnDrawSpeed, SpawnDrawRow}},
    {.baseChance = 0.015,
     .chancePerSecond = 0.000096,
     .draws = {SpawnDrawRow, SpawnDrawKind, SpawnDrawVariant, SpawnDrawSpeed}},
};
// An attempt that could never succeed is a missing row.
static_assert(std::all_of(std::begin(spawnStreams), std::end(spawnStreams),
                          [](const SpawnStream &stream) {
                              return stream.chanceCap > 0.0f &&
                                     (stream.baseChance > 0.0 || stream.chancePerSecond > 0.0);
                          }),
              "spawnStreams needs a row for every SpawnStreamId");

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
    actor.vx = info.baseSpeed;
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
