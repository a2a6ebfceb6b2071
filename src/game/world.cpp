// The world: the kinds of actor, the crocodile, the river-object and effect pools, and the game
// variables with their two resets.
#include <cstdio>
#include <cstring>

#include "game/game.h"

const int32_t playerSequence[8] = {0, 1, 2, 3, 4, 3, 2, 1}; // five frames played forth and back
const int32_t piranhaSequence[4] = {0, 1, 2, 1};
const int32_t stillSequence[1] = {0};

// Rows in the order of ActorKind. Sizes and speeds are world units (per second); speeds keep the
// double constants the spawner was tuned with and are rounded where they are stored.
const ActorKindInfo actorKinds[ActorKindCount] = {
    // KindPlayer: starts at (-5, 0) and paddles at a pace the tick sets every tick.
    {5.2f, 0.8f, 6.5f, 1.82f, -5.0f, 0.0, 0.0, 0, 0.0, PlayerLayer, false, PicturesCroco, 1, 5,
     playerSequence, 8},
    // KindTrunk: drifts with the current until something grounded holds it.
    {4.0f, 0.8f, 5.2f, 1.6f, 15.0f, -5.0, 0.0, 0, 0.0, TrunkLayer, false, PicturesTrunk, 3, 1,
     stillSequence, 1},
    // KindStone: rolls slowly along the river bed.
    {1.2f, 1.2f, 1.6f, 1.6f, 15.0f, -3.0, 0.0, 0, 0.0, StoneLayer, true, PicturesStone, 3, 1,
     stillSequence, 1},
    // KindPiranha: swims upstream at 3.0 to 4.9, and faster fish paddle faster.
    {0.7f, 0.3f, 0.9f, 0.6f, -15.0f, 3.0, 0.1, 20, 0.6, PiranhaLayer, false, PicturesPiranha, 1, 3,
     piranhaSequence, 4},
};

Actor player;
Actor riverObjects[RiverObjectSlots];
Effect effects[EffectSlots];
int32_t groundedIndices[RiverObjectSlots];
int32_t groundedCount;
int32_t floatingIndices[RiverObjectSlots];
int32_t floatingCount;

// Given their start values by the reset below, before main runs, so that the values are
// written in one place only.
uint32_t score;
char scoreText[9];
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
float waterPhaseU;
float waterPhaseV;

void clearActor(Actor &actor)
{
    std::memset(&actor, 0, sizeof actor);
    actor.frameSet = PicturesNone;
    actor.animSequence = stillSequence;
    actor.animLength = 1;
}

Actor actorOfKind(ActorKind kind)
{
    const ActorKindInfo &info = actorKinds[kind];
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

void createWorldPools()
{
    std::memset(effects, 0, sizeof effects);
    for (Actor &slot : riverObjects)
        clearActor(slot);
    std::memset(groundedIndices, 0, sizeof groundedIndices);
    std::memset(floatingIndices, 0, sizeof floatingIndices);
    groundedCount = 0;
    floatingCount = 0;
}

void setupPlayer() { player = actorOfKind(KindPlayer); }

// The program's start and a new game set the same values but for two differences: a new game
// writes 0 combo points (never read, since the first eat of a game always gives 10), and it
// leaves the water phases alone so that the river flows on without a jump.
void resetGameVariables(VariableReset reset)
{
    score = 0;
    writeScoreText();
    lives = MaxLives;
    playerAlive = true;
    comboPoints = reset == ResetNewGame ? 0 : BasePoints;
    comboTimer = 0.0f;
    comboWindow = NoComboWindowSeconds;
    extraLifeTimer = ExtraLifeBlinkSeconds;
    invulnerableTimer = 0.0f;
    diving = false;
    diveTimer = 0.0f;
    secondTimer = 0.0f;
    secondsPlayed = 0;
    gameOverTimer = 0.0f;
    gameOverHandled = false;
    if (reset == ResetProgramStart) {
        waterPhaseU = 0.0f;
        waterPhaseV = 0.0f;
    }
}

[[maybe_unused]] static const bool gameVariablesStarted =
    (resetGameVariables(ResetProgramStart), true);

void writeScoreText()
{
    // Only the lowest eight digits fit the display.
    std::snprintf(scoreText, sizeof scoreText, "%08u", static_cast<unsigned>(score % 100000000u));
}

void deactivatePools()
{
    for (Actor &slot : riverObjects)
        slot.active = false;
    for (Effect &slot : effects)
        slot.active = false;
}
