// The world: the crocodile, the river-object and effect pools, and the game variables.
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "render/render.h"

const int32_t playerSequence[8] = {0, 1, 2, 3, 4, 3, 2, 1}; // five frames played forth and back
const int32_t piranhaSequence[4] = {0, 1, 2, 1};
const int32_t stillSequence[1] = {0};

Actor player;
Actor riverObjects[RiverObjectSlots];
Effect effects[EffectSlots];
int32_t groundedIndices[RiverObjectSlots];
int32_t groundedCount;
int32_t floatingIndices[RiverObjectSlots];
int32_t floatingCount;

uint32_t score = 0;
char scoreText[9] = "00000000";
int32_t lives = MaxLives;
bool playerAlive = true;
int32_t comboPoints = 10;
float comboTimer = 0.0f;
float comboWindow = 1.0f;
float extraLifeTimer = 1.5f;
float invulnerableTimer = 0.0f;
bool diving = false;
float diveTimer = 0.0f;
float secondTimer = 0.0f;
uint32_t secondsPlayed = 0;
float gameOverTimer = 0.0f;
bool gameOverHandled = false;
float waterPhaseU = 0.0f;
float waterPhaseV = 0.0f;

void clearActor(Actor &actor)
{
    std::memset(&actor, 0, sizeof actor);
    actor.animSequence = stillSequence;
    actor.animLength = 1;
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

void setupPlayer()
{
    player.width = 5.2f;
    player.height = 0.8f;
    player.x = -5.0f;
    player.y = 0.0f;
    player.layer = 0;
    player.drawWidth = 6.5f;
    player.drawHeight = 1.82f;
    player.vx = 0.0f;
    player.kind = KindPlayer;
    player.active = true;
    player.grounded = false;
    player.frameSet = crocoFrames;
    player.frameCount = 5;
    player.animStep = 0;
    player.stepDuration = 0.0f;
    player.stepTimer = 0.0f;
    player.animSequence = playerSequence;
    player.animLength = 8;
}

void resetGameVariables()
{
    score = 0;
    std::memcpy(scoreText, "00000000", sizeof scoreText);
    lives = MaxLives;
    playerAlive = true;
    comboPoints = 10;
    comboTimer = 0.0f;
    comboWindow = 1.0f;
    extraLifeTimer = 1.5f;
    invulnerableTimer = 0.0f;
    diving = false;
    diveTimer = 0.0f;
    secondTimer = 0.0f;
    secondsPlayed = 0;
    gameOverTimer = 0.0f;
    gameOverHandled = false;
    waterPhaseU = 0.0f;
    waterPhaseV = 0.0f;
}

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
