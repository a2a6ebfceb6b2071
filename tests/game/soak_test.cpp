// An hour of simulated play with random held keys and regular restarts: the world stays valid
// after every tick.
#include "game/game_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

// Drives the game for SoakTicks simulation ticks from the title screen, with held keys chosen by a
// Mersenne Twister, and after each tick runs checkWorld, which stops the test at the first broken
// rule and names the tick. checkWorld chains checkGameVariables, checkActor for the player and
// each active river object, an effect check and the grounding lists. Each check returns an empty
// string when all holds, or a short description of the first failure. Sound cues go to countCue
// and game-over hand-offs are counted, so the closing expectations can show that games ended and
// each checked cue sounded.
constexpr int SoakTicks = 180000;  // one hour at 50 ticks per second
constexpr int KeyChangeTicks = 20; // a new choice of held keys every 0.4 s
constexpr int RestartTicks = 9000; // Escape and Enter every three minutes
constexpr uint32_t SoakSeed = 20261217;

// Indexed by SoundCue value, so countCue relies on every cue being numbered 0 to 4; cleared before
// the run.
static int cueCounts[5];

// Installed as the sound sink for the soak, so each played cue increments its own counter.
static void countCue(SoundCue cue) { ++cueCounts[cue]; }

static bool showsOwnPictures(const Actor &actor)
{
    // A river object must show its own kind's picture set, with a variant index in 0..variants-1.
    const ActorKindInfo &info = kindInfo(actor.kind);
    return actor.frameSet == info.pictures && actor.frameVariant >= 0 &&
           actor.frameVariant < info.variants;
}

static bool finite(float value) { return std::isfinite(value); }

// How far from the middle anything can be: where the kinds enter, and one tick of travel that
// spawned objects make before they are checked.
static float furthestEntryX()
{
    // Starts at FieldRight, so the bound is never inside the field edge.
    float furthest = FieldRight;
    for (const ActorKindInfo &row : actorKinds) {
        // The top speed a kind can be given, whatever its direction: with base 2, step 0.5 and
        // four steps it is 4, and an entry at 16 then allows 16 + 4 x TickSeconds.
        const float fastest = std::fabs(row.baseSpeed) + std::fabs(row.speedStep) * row.speedSteps;
        furthest = std::max(furthest, std::fabs(row.entryX) + fastest * TickSeconds);
    }
    return furthest;
}

static std::string checkGameVariables()
{
    if (world.game.lives < 0 || world.game.lives > MaxLives)
        return "lives " + std::to_string(world.game.lives);
    // Relies on the states being numbered contiguously from StateTitle to StateNameEntry.
    if (world.run.gameState < StateTitle || world.run.gameState > StateNameEntry)
        return "state " + std::to_string(world.run.gameState);
    char text[16];
    // The shown score is the score modulo 10^8, zero-padded to eight digits: 1234 must read
    // 00001234, and 123456789 must read 23456789.
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(world.game.score % 100000000u));
    if (std::strcmp(text, world.game.scoreText) != 0)
        return std::string("score text ") + world.game.scoreText;
    // Combo points are either 0 or one of the doubling steps from 10 to 160.
    const int32_t points[] = {0, 10, 20, 40, 80, 160};
    if (std::find(std::begin(points), std::end(points), world.game.comboPoints) == std::end(points))
        return "combo points " + std::to_string(world.game.comboPoints);
    // Checked before the limits below, because a NaN fails every comparison and would pass those
    // range tests unnoticed.
    const float timers[] = {
        world.game.comboTimer,        world.game.comboWindow, world.game.extraLifeTimer,
        world.game.invulnerableTimer, world.game.diveTimer,   world.game.secondTimer,
        world.game.gameOverTimer,     world.run.waterPhaseU,  world.run.waterPhaseV};
    for (float timer : timers)
        if (!finite(timer))
            return "a timer is not finite";
    // Only upper limits are checked for these three timers; the other timers are only checked for
    // being finite.
    if (world.game.comboTimer > 1.7f || world.game.comboWindow > 1.7f ||
        world.game.invulnerableTimer > 2.0f)
        return "a timer above its limit";
    // These three must stay wrapped into 0..1, ends included.
    if (world.game.secondTimer < 0.0f || world.game.secondTimer > 1.0f ||
        world.run.waterPhaseU < 0.0f || world.run.waterPhaseU > 1.0f ||
        world.run.waterPhaseV < 0.0f || world.run.waterPhaseV > 1.0f)
        return "a phase outside 0..1";
    return "";
}

static std::string checkActor(const Actor &actor, int slot)
{
    // The prefix names the slot in any failure; the player is reported as slot -1.
    const std::string where = "slot " + std::to_string(slot) + ": ";
    // Finite values are checked first, because the range tests below let NaN through.
    if (!finite(actor.x) || !finite(actor.y) || !finite(actor.vx) || !finite(actor.stepTimer) ||
        !finite(actor.stepDuration))
        return where + "not finite";
    // Both axes are compared by absolute value, so the river is taken as symmetric about 0.
    if (std::fabs(actor.x) > furthestEntryX() || std::fabs(actor.y) > FieldTop)
        return where + "outside the river";
    // animLength must be at least 1, so an empty animation fails, and animStep must index inside
    // it.
    if (actor.animLength < 1 || actor.animStep < 0 || actor.animStep >= actor.animLength)
        return where + "animation step " + std::to_string(actor.animStep);
    // KindPlayer is required exactly when slot is negative: a river slot holding the player kind
    // fails, and so does a player with any other kind.
    if (actor.kind < 0 || actor.kind >= kindTable.count || (actor.kind == KindPlayer) != (slot < 0))
        return where + "kind " + std::to_string(actor.kind);
    // The crocodile shows its red pictures while a hit blinks; every river object its own.
    const bool framesValid = actor.kind == KindPlayer
                                 ? actor.frameVariant == 0 && (actor.frameSet == PicturesCroco ||
                                                               actor.frameSet == PicturesCrocoRed)
                                 : showsOwnPictures(actor);
    if (!framesValid)
        return where + "frames outside the kind's frame set";
    // The frame index is only checked when the set has more than one frame.
    if (actor.frameCount > 1 && actor.animSequence[actor.animStep] >= actor.frameCount)
        return where + "frame past the set";
    return "";
}

static std::string checkWorld()
{
    // Each later check runs only while no problem has been found, so the report is always the
    // first failure.
    std::string problem = checkGameVariables();
    if (problem.empty())
        problem = checkActor(world.game.player, -1);
    for (int slot = 0; slot < RiverObjectSlots && problem.empty(); ++slot)
        if (world.run.riverObjects[slot].active)
            problem = checkActor(world.run.riverObjects[slot], slot);
    for (int slot = 0; slot < EffectSlots && problem.empty(); ++slot) {
        const Effect &effect = world.run.effects[slot];
        if (!effect.active)
            continue;
        // An active effect needs a finite age and position, an age not past its lifetime, and one
        // of the two known kinds.
        if (!finite(effect.age) || !finite(effect.x) || !finite(effect.y) ||
            effect.age > effect.lifetime ||
            (effect.kind != EffectHit && effect.kind != EffectPoints))
            problem = "effect " + std::to_string(slot);
    }
    // The lists are built on every call, but their counts are judged only when nothing else
    // failed; together they cannot exceed the number of river slots.
    const GroundingLists lists = listGroundedAndFloating();
    if (problem.empty() && (lists.groundedCount < 0 || lists.floatingCount < 0 ||
                            lists.groundedCount + lists.floatingCount > RiverObjectSlots))
        problem = "index lists";
    return problem;
}

// What a restless player does with the keys: arrows held at random, now and then a dive, a
// name typed when one is asked for, Enter on the lists.
static void pressRandomKeys(std::mt19937 &keys, int tick)
{
    // Rolls 0..99, so "< 30" is a 30% chance.
    std::uniform_int_distribution<int> percent(0, 99);
    // Held keys are rerolled every KeyChangeTicks: right is likelier than left, and up and down
    // are equally likely. A 3% roll also starts a dive.
    if (tick % KeyChangeTicks == 0) {
        world.run.upHeld = percent(keys) < 30;
        world.run.downHeld = percent(keys) < 30;
        world.run.leftHeld = percent(keys) < 20;
        world.run.rightHeld = percent(keys) < 40;
        if (percent(keys) < 3)
            startDive();
    }
    if (world.run.gameState == StateNameEntry && tick % 7 == 0) {
        // Every seventh tick of name entry, 80% of rolls type a letter a..z using a second draw;
        // the rest press Return.
        const int32_t key = percent(keys) < 80 ? 'a' + percent(keys) % 26 : KeyReturn;
        pressKey(key, 0);
    }
    // A 1% chance per tick starts a game from the title or the score list, so the run does not
    // idle there.
    if ((world.run.gameState == StateTitle || world.run.gameState == StateScoreList) &&
        percent(keys) < 1)
        startNewGame();
    // Only a game in play is interrupted; a game that is dying or entering a name runs its course.
    if (tick % RestartTicks == 0 && world.run.gameState == StatePlaying) {
        returnToTitle();
        startNewGame();
    }
}

TEST(Soak, AnHourOfRandomPlayKeepsTheWorldValid)
{
    TempDir folder;
    // Files written with relative paths land in the temporary folder, away from the real working
    // directory.
    ScopedWorkingDir inFolder(folder.path);
    createWorldPools();
    resetGameVariables(ResetProgramStart);
    // Clears the high scores, so the score list starts empty whatever earlier tests left.
    std::memset(&scoreBook.highScores, 0, sizeof scoreBook.highScores);
    setupPlayer();
    world.run.gameState = StateTitle;
    world.run.upHeld = world.run.downHeld = world.run.leftHeld = world.run.rightHeld = false;
    // The game's own generator with a fixed seed, and a separate key generator with the same seed,
    // make every run play the same hour and reproduce a failing tick.
    randomSource = nextRandom;
    seedRandomGenerator(SoakSeed);
    std::memset(cueCounts, 0, sizeof cueCounts);
    soundSink = SoundSink{countCue};
    std::mt19937 keys(SoakSeed);

    // handOffs counts rising edges of gameOverHandled; fullPoolTicks counts ticks on which every
    // river slot was active.
    int handOffs = 0;
    uint32_t bestScore = 0;
    int fullPoolTicks = 0;
    for (int tick = 1; tick <= SoakTicks; ++tick) {
        pressRandomKeys(keys, tick);
        // Taken before the tick, so only the tick that sets the flag counts.
        const bool handledBefore = world.game.gameOverHandled;
        simulationTick();
        handOffs += !handledBefore && world.game.gameOverHandled;
        bestScore = std::max(bestScore, world.game.score);
        int active = 0;
        for (const Actor &slot : world.run.riverObjects)
            active += slot.active;
        fullPoolTicks += active == RiverObjectSlots;
        const std::string problem = checkWorld();
        // ASSERT ends the run at the first invalid tick, because later ticks would build on broken
        // state.
        ASSERT_EQ(problem, "") << "after tick " << tick;
    }
    // Unhooks countCue and leaves the title state for whatever runs next.
    soundSink = SoundSink{nullptr};
    world.run.gameState = StateTitle;
    // The hour really played: games ended and were recorded, and every rule had its turn.
    EXPECT_GT(handOffs, 3);
    EXPECT_GT(cueCounts[CueEat], 0);
    EXPECT_GT(cueCounts[CueBite], 0);
    EXPECT_GT(cueCounts[CueCrash], 0);
    EXPECT_GT(cueCounts[CueDive], 0);
    EXPECT_GE(cueCounts[CueDeath], handOffs); // a restart in the dying seconds skips one
    EXPECT_GT(bestScore, 0u);
    // Recorded in the test output for inspection; not asserted.
    RecordProperty("handOffs", handOffs);
    RecordProperty("fullPoolTicks", fullPoolTicks);
}
