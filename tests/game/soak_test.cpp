// An hour of simulated play with random held keys and regular restarts: the world stays valid
// after every tick.
#include "game/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

constexpr int SoakTicks = 180000;  // one hour at 50 ticks per second
constexpr int KeyChangeTicks = 20; // a new choice of held keys every 0.4 s
constexpr int RestartTicks = 9000; // Escape and Enter every three minutes
constexpr uint32_t SoakSeed = 20261217;

static int cueCounts[5];

static void countCue(SoundCue cue) { ++cueCounts[cue]; }

static bool showsOwnPictures(const Actor &actor)
{
    const ActorKindInfo &info = actorKinds[actor.kind];
    return actor.frameSet == info.pictures && actor.frameVariant >= 0 &&
           actor.frameVariant < info.variants;
}

static bool finite(float value) { return std::isfinite(value); }

static std::string checkGameVariables()
{
    if (lives < 0 || lives > MaxLives)
        return "lives " + std::to_string(lives);
    if (gameState < StateTitle || gameState > StateNameEntry)
        return "state " + std::to_string(gameState);
    char text[16];
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(score % 100000000u));
    if (std::strcmp(text, scoreText) != 0)
        return std::string("score text ") + scoreText;
    const int32_t points[] = {0, 10, 20, 40, 80, 160};
    if (std::find(std::begin(points), std::end(points), comboPoints) == std::end(points))
        return "combo points " + std::to_string(comboPoints);
    const float timers[] = {comboTimer,        comboWindow, extraLifeTimer,
                            invulnerableTimer, diveTimer,   secondTimer,
                            gameOverTimer,     waterPhaseU, waterPhaseV};
    for (float timer : timers)
        if (!finite(timer))
            return "a timer is not finite";
    if (comboTimer > 1.7f || comboWindow > 1.7f || invulnerableTimer > 2.0f)
        return "a timer above its limit";
    if (secondTimer < 0.0f || secondTimer > 1.0f || waterPhaseU < 0.0f || waterPhaseU > 1.0f ||
        waterPhaseV < 0.0f || waterPhaseV > 1.0f)
        return "a phase outside 0..1";
    return "";
}

static std::string checkActor(const Actor &actor, int slot)
{
    const std::string where = "slot " + std::to_string(slot) + ": ";
    if (!finite(actor.x) || !finite(actor.y) || !finite(actor.vx) || !finite(actor.stepTimer) ||
        !finite(actor.stepDuration))
        return where + "not finite";
    if (std::fabs(actor.x) > 15.1f || std::fabs(actor.y) > 7.5f)
        return where + "outside the river";
    if (actor.animLength < 1 || actor.animStep < 0 || actor.animStep >= actor.animLength)
        return where + "animation step " + std::to_string(actor.animStep);
    bool framesValid = false;
    switch (actor.kind) {
    case KindPlayer:
        framesValid = slot < 0 && actor.frameVariant == 0 &&
                      (actor.frameSet == PicturesCroco || actor.frameSet == PicturesCrocoRed);
        break;
    case KindPiranha:
    case KindStone:
    case KindTrunk: framesValid = showsOwnPictures(actor); break;
    default: return where + "kind " + std::to_string(actor.kind);
    }
    if (!framesValid)
        return where + "frames outside the kind's frame set";
    if (actor.frameCount > 1 && actor.animSequence[actor.animStep] >= actor.frameCount)
        return where + "frame past the set";
    return "";
}

static std::string checkWorld()
{
    std::string problem = checkGameVariables();
    if (problem.empty())
        problem = checkActor(player, -1);
    for (int slot = 0; slot < RiverObjectSlots && problem.empty(); ++slot)
        if (riverObjects[slot].active)
            problem = checkActor(riverObjects[slot], slot);
    for (int slot = 0; slot < EffectSlots && problem.empty(); ++slot) {
        const Effect &effect = effects[slot];
        if (!effect.active)
            continue;
        if (!finite(effect.age) || !finite(effect.x) || !finite(effect.y) ||
            effect.age > effect.lifetime ||
            (effect.kind != EffectHit && effect.kind != EffectPoints))
            problem = "effect " + std::to_string(slot);
    }
    if (problem.empty() && (groundedCount < 0 || floatingCount < 0 ||
                            groundedCount + floatingCount > RiverObjectSlots))
        problem = "index lists";
    return problem;
}

// What a restless player does with the keys: arrows held at random, now and then a dive, a
// name typed when one is asked for, Enter on the lists.
static void pressRandomKeys(std::mt19937 &keys, int tick)
{
    std::uniform_int_distribution<int> percent(0, 99);
    if (tick % KeyChangeTicks == 0) {
        upHeld = percent(keys) < 30;
        downHeld = percent(keys) < 30;
        leftHeld = percent(keys) < 20;
        rightHeld = percent(keys) < 40;
        if (percent(keys) < 3)
            startDive();
    }
    if (gameState == StateNameEntry && tick % 7 == 0) {
        const int32_t key = percent(keys) < 80 ? 'a' + percent(keys) % 26 : KeyReturn;
        pressKey(key, 0);
    }
    if ((gameState == StateTitle || gameState == StateScoreList) && percent(keys) < 1)
        startNewGame();
    if (tick % RestartTicks == 0 && gameState == StatePlaying) {
        returnToTitle();
        startNewGame();
    }
}

TEST(Soak, AnHourOfRandomPlayKeepsTheWorldValid)
{
    TempDir folder;
    ScopedWorkingDir inFolder(folder.path);
    createWorldPools();
    resetGameVariables(ResetProgramStart);
    std::memset(&highScores, 0, sizeof highScores);
    setupPlayer();
    gameState = StateTitle;
    upHeld = downHeld = leftHeld = rightHeld = false;
    randomSource = nextRandom;
    seedRandomGenerator(SoakSeed);
    std::memset(cueCounts, 0, sizeof cueCounts);
    soundSink = SoundSink{countCue, nullptr};
    std::mt19937 keys(SoakSeed);

    int handOffs = 0;
    uint32_t bestScore = 0;
    int fullPoolTicks = 0;
    for (int tick = 1; tick <= SoakTicks; ++tick) {
        pressRandomKeys(keys, tick);
        const bool handledBefore = gameOverHandled;
        simulationTick();
        handOffs += !handledBefore && gameOverHandled;
        bestScore = std::max(bestScore, score);
        int active = 0;
        for (const Actor &slot : riverObjects)
            active += slot.active;
        fullPoolTicks += active == RiverObjectSlots;
        const std::string problem = checkWorld();
        ASSERT_EQ(problem, "") << "after tick " << tick;
    }
    soundSink = SoundSink{nullptr, nullptr};
    gameState = StateTitle;
    // The hour really played: games ended and were recorded, and every rule had its turn.
    EXPECT_GT(handOffs, 3);
    EXPECT_GT(cueCounts[CueEat], 0);
    EXPECT_GT(cueCounts[CueBite], 0);
    EXPECT_GT(cueCounts[CueCrash], 0);
    EXPECT_GT(cueCounts[CueDive], 0);
    EXPECT_GE(cueCounts[CueDeath], handOffs); // a restart in the dying seconds skips one
    EXPECT_GT(bestScore, 0u);
    RecordProperty("handOffs", handOffs);
    RecordProperty("fullPoolTicks", fullPoolTicks);
}
