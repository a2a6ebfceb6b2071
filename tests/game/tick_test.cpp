// The fixed step: timers and their single-precision thresholds, steering, motion, animation,
// effects, water, and the order of the steps.
#include "game/game_fixture.h"

#include <cmath>

using TickTest = GameTest;

// Ticks until a condition first holds, counting from 1; 0 when it never holds within limit.
template <typename Condition>
static int firstTickWhen(Condition condition, int limit)
{
    for (int tick = 1; tick <= limit; ++tick) {
        simulationTick();
        if (condition())
            return tick;
    }
    return 0;
}

TEST_F(TickTest, FirstSecondIsCountedOnTheFiftyFirstTickThenEveryFifty)
{
    std::vector<int> countedOn;
    for (int tick = 1; tick <= 160; ++tick) {
        const uint32_t before = secondsPlayed;
        simulationTick();
        if (secondsPlayed != before)
            countedOn.push_back(tick);
    }
    // Fifty single-precision additions of 0.02 stay just below 1, the 51st passes it.
    EXPECT_EQ(countedOn, (std::vector<int>{51, 101, 151}));
}

TEST_F(TickTest, SecondsCountOnlyWhileAlivePlaying)
{
    struct Case {
        GameState state;
        bool alive;
        uint32_t expected;
    };
    const Case cases[] = {
        {StatePlaying, true, 2},   {StatePlaying, false, 0},  {StateTitle, true, 0},
        {StateScoreList, true, 0}, {StateNameEntry, true, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        gameState = c.state;
        playerAlive = c.alive;
        gameOverHandled = true; // keeps the dead case away from the score table
        runTicks(101);
        EXPECT_EQ(secondsPlayed, c.expected) << "state " << c.state << " alive " << c.alive;
        // The fraction is counted in every state.
        EXPECT_GT(secondTimer, 0.0f);
        EXPECT_LT(secondTimer, 0.021f);
    }
}

TEST_F(TickTest, ExtraLifeTimerPassesOnePointFiveOnTheSeventySixthTick)
{
    extraLifeTimer = 0.0f;
    const int passed = firstTickWhen([] { return extraLifeTimer >= 1.5f; }, 200);
    EXPECT_EQ(passed, 76);
    const float stoppedAt = extraLifeTimer;
    EXPECT_GT(stoppedAt, 1.51f);
    EXPECT_LT(stoppedAt, 1.53f);
    runTicks(10);
    EXPECT_EQ(extraLifeTimer, stoppedAt); // stops where it passed, not capped at 1.5
}

TEST_F(TickTest, EffectOfThreeTenthsIsRetiredInTheSixteenthTick)
{
    spawnEffect(1.0f, 2.0f, 0.3f, 0.4f, 1.5f, EffectHit, 0);
    ASSERT_TRUE(effects[0].active);
    const int retired = firstTickWhen([] { return !effects[0].active; }, 100);
    EXPECT_EQ(retired, 16);
    EXPECT_GT(effects[0].age, 0.3f);
}

TEST_F(TickTest, SteeringTable)
{
    struct Case {
        bool left, right, up, down;
        float x, y, stepDuration;
    };
    // From (0, 0), one tick. Right moves by 5 x 0.02 in single precision, one step below 0.1.
    const Case cases[] = {
        {false, false, false, false, 0.0f, 0.0f, 0.15f},
        {true, false, false, false, -0.08f, 0.0f, 0.0f},
        {false, true, false, false, 0.099999994f, 0.0f, 0.1f},
        {true, true, false, false, -0.08f, 0.0f, 0.0f},
        {false, false, true, false, 0.0f, 0.06f, 0.15f},
        {false, false, false, true, 0.0f, -0.06f, 0.15f},
        {false, false, true, true, 0.0f, 0.06f, 0.15f},
        {false, true, false, true, 0.099999994f, -0.06f, 0.1f},
    };
    for (const Case &c : cases) {
        SetUp();
        player.x = 0.0f;
        player.y = 0.0f;
        leftHeld = c.left;
        rightHeld = c.right;
        upHeld = c.up;
        downHeld = c.down;
        simulationTick();
        SCOPED_TRACE(testing::Message() << c.left << c.right << c.up << c.down);
        EXPECT_EQ(player.x, c.x);
        EXPECT_EQ(player.y, c.y);
        EXPECT_EQ(player.stepDuration, c.stepDuration);
    }
    EXPECT_NE(0.099999994f, 0.1f);
}

TEST_F(TickTest, CentreIsClampedToTheField)
{
    struct Case {
        float x, y;
        bool left, right, up, down;
        float expectX, expectY;
    };
    const Case cases[] = {
        {-9.95f, 0.0f, true, false, false, false, -10.0f, 0.0f},
        {9.95f, 0.0f, false, true, false, false, 10.0f, 0.0f},
        {0.0f, 7.48f, false, false, true, false, 0.0f, 7.5f},
        {0.0f, -7.48f, false, false, false, true, 0.0f, -7.5f},
    };
    for (const Case &c : cases) {
        SetUp();
        player.x = c.x;
        player.y = c.y;
        leftHeld = c.left;
        rightHeld = c.right;
        upHeld = c.up;
        downHeld = c.down;
        runTicks(3);
        EXPECT_EQ(player.x, c.expectX);
        EXPECT_EQ(player.y, c.expectY);
    }
    // The clamp holds the dead crocodile too, and outside play.
    SetUp();
    playerAlive = false;
    gameOverHandled = true;
    gameState = StateTitle;
    player.x = 12.0f;
    player.y = -9.0f;
    simulationTick();
    EXPECT_EQ(player.x, 10.0f);
    EXPECT_EQ(player.y, -7.5f);
}

TEST_F(TickTest, ObjectsLeaveOnlyOnTheSideTheyMoveToward)
{
    struct Case {
        Actor actor;
        int activeTicks; // ticks it survives; 0 for never retired within 5
    };
    // Stone: -11.1, -11.16, -11.22 < -11.2. Trunk: -13.9, -13.96, -14.02 < -14.
    // Piranha: 10.6, 10.66, 10.72 > 10.7.
    const Case cases[] = {
        {stoneAt(-11.1f, 0.0f), 1},        {trunkAt(-13.9f, 0.0f), 1},
        {piranhaAt(10.6f, 0.0f, 3.0f), 1}, {piranhaAt(-15.0f, 3.0f, 3.0f), 0},
        {stoneAt(15.0f, 3.0f), 0},
    };
    for (const Case &c : cases) {
        SetUp();
        gameState = StateTitle;
        putInSlot(7, c.actor);
        int survived = 0;
        for (int tick = 1; tick <= 5 && riverObjects[7].active; ++tick) {
            simulationTick();
            if (riverObjects[7].active)
                survived = tick;
        }
        if (c.activeTicks == 0)
            EXPECT_TRUE(riverObjects[7].active) << "kind " << c.actor.kind;
        else
            EXPECT_EQ(survived, c.activeTicks) << "kind " << c.actor.kind;
    }
}

TEST_F(TickTest, MotionUsesSinglePrecisionProducts)
{
    gameState = StateTitle;
    putInSlot(0, piranhaAt(-15.0f, 0.0f, 4.9f));
    simulationTick();
    const float step = 4.9f * 0.02f;
    EXPECT_EQ(riverObjects[0].x, -15.0f + step);
}

TEST_F(TickTest, AnimationStepsByDuration)
{
    struct Case {
        int32_t frameCount;
        float stepDuration;
        int32_t animStep;
        float stepTimer;
        int32_t expectStep;
    };
    const Case cases[] = {
        {3, 0.0f, 2, 0.05f, 2},   // frozen: nothing changes
        {1, 0.1f, 3, 0.0f, 0},    // a single frame holds step 0
        {3, 0.0075f, 0, 0.0f, 2}, // two steps fit into one tick
        {3, 0.2f, 3, 0.19f, 0},   // wraps modulo the sequence length
        {3, 0.2f, 1, 0.17f, 1},   // 0.19 is not yet past 0.2
    };
    for (const Case &c : cases) {
        Actor actor = piranhaAt(0.0f, 0.0f, 0.0f);
        actor.frameCount = c.frameCount;
        actor.stepDuration = c.stepDuration;
        actor.animStep = c.animStep;
        actor.stepTimer = c.stepTimer;
        updateActor(actor);
        EXPECT_EQ(actor.animStep, c.expectStep) << "duration " << c.stepDuration;
    }
    Actor frozen = piranhaAt(0.0f, 0.0f, 0.0f);
    frozen.stepDuration = 0.0f;
    frozen.stepTimer = 0.05f;
    updateActor(frozen);
    EXPECT_EQ(frozen.stepTimer, 0.05f);
}

TEST_F(TickTest, FastPiranhaAdvancesEverySixOrSevenTicks)
{
    gameState = StateTitle;
    Actor fish = piranhaAt(-15.0f, 0.0f, 4.9f);
    fish.stepDuration = static_cast<float>(0.6 / 4.9f);
    putInSlot(0, fish);
    std::vector<int> changes;
    int32_t last = 0;
    for (int tick = 1; tick <= 80; ++tick) {
        simulationTick();
        if (riverObjects[0].animStep != last)
            changes.push_back(tick);
        last = riverObjects[0].animStep;
    }
    ASSERT_GE(changes.size(), 10u);
    EXPECT_EQ(changes[0], 7); // 0.1224 s per step: the timer first passes it after 7 ticks
    for (size_t i = 1; i < changes.size(); ++i) {
        const int gap = changes[i] - changes[i - 1];
        EXPECT_TRUE(gap == 6 || gap == 7) << "gap " << gap;
    }
}

TEST_F(TickTest, BlinkCountsPeriodsDownToZero)
{
    struct Case {
        float t, period;
        bool on;
    };
    const Case cases[] = {
        {0.0f, 0.2f, false}, {-1.0f, 0.2f, false}, {0.1f, 0.2f, true},   {0.3f, 0.2f, false},
        {2.0f, 0.2f, false}, {1.9f, 0.2f, false},  {1.75f, 0.2f, true},  {0.5f, 0.5f, true},
        {0.5f, 0.0f, false}, {0.5f, -1.0f, false}, {1e30f, 0.2f, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(blinkOn(c.t, c.period), c.on) << c.t << " / " << c.period;
}

TEST_F(TickTest, ProtectionFlashesRedAfterTenNormalTicks)
{
    invulnerableTimer = 2.0f;
    std::vector<int> switches;
    PictureSet shown = PicturesCroco;
    for (int tick = 1; tick <= 105; ++tick) {
        simulationTick();
        if (player.frameSet != shown)
            switches.push_back(tick);
        shown = player.frameSet;
    }
    // 2.0 - 11 x 0.02 = 1.78 is the first value below ten periods of 0.2.
    EXPECT_EQ(switches, (std::vector<int>{11, 21, 31, 41, 51, 61, 71, 81, 91, 101}));
    EXPECT_EQ(player.frameSet, PicturesCroco);
}

TEST_F(TickTest, FramesAreChosenOnlyInPlay)
{
    invulnerableTimer = 1.7f; // red once a tick takes it below 1.6
    player.frameSet = PicturesCroco;
    gameState = StateScoreList;
    simulationTick();
    EXPECT_EQ(player.frameSet, PicturesCroco);
    gameState = StatePlaying;
    simulationTick();
    EXPECT_EQ(player.frameSet, PicturesCrocoRed);
}

TEST_F(TickTest, WaterPhasesWrapAboveOne)
{
    float previous = waterPhaseU;
    const int wrapped = firstTickWhen(
        [&previous] {
            const bool fell = waterPhaseU < previous;
            previous = waterPhaseU;
            return fell;
        },
        200);
    EXPECT_EQ(wrapped, 101); // a hundred additions of 0.01 stay just below 1
    EXPECT_GT(waterPhaseU, 0.0f);
    EXPECT_LT(waterPhaseU, 0.0101f);
    waterPhaseV = 0.9995f;
    simulationTick();
    EXPECT_NEAR(waterPhaseV, 0.0005f, 1e-6f);
}

TEST_F(TickTest, ComboClosesOnTheTickAfterItRunsOut)
{
    comboTimer = 0.01f;
    comboWindow = 1.5f;
    simulationTick();
    EXPECT_EQ(comboTimer, 0.01f - 0.02f);
    EXPECT_EQ(comboWindow, 1.5f);
    simulationTick();
    EXPECT_EQ(comboTimer, 0.0f);
    EXPECT_EQ(comboWindow, 1.0f);
}

TEST_F(TickTest, DiveEndsOnTheTwoHundredFirstTick)
{
    startDive();
    ASSERT_TRUE(diving);
    const int ended = firstTickWhen([] { return !diving; }, 400);
    EXPECT_EQ(ended, 201); // 200 single-precision additions of 0.02 stay at or below 4
    const float last = diveTimer;
    runTicks(5);
    EXPECT_EQ(diveTimer, last); // kept until the next dive
}

TEST_F(TickTest, DeadCrocodileIgnoresArrowsAndStopsPaddling)
{
    playerAlive = false;
    gameOverHandled = true;
    player.stepDuration = 0.15f;
    player.animStep = 3;
    upHeld = rightHeld = true;
    const float x = player.x, y = player.y;
    runTicks(20);
    EXPECT_EQ(player.x, x);
    EXPECT_EQ(player.y, y);
    EXPECT_EQ(player.stepDuration, 0.0f);
    EXPECT_EQ(player.animStep, 3);
    EXPECT_GT(gameOverTimer, 0.39f);
}

TEST_F(TickTest, SpawnedObjectsFirstMoveInTheNextTick)
{
    gameState = StateTitle;
    // Piranha: draw 0, speed index 0 (3.0), row 75 (y 0); obstacle attempt fails.
    scriptDraws({0, 0, 75 * 218, QuietDraw});
    simulationTick();
    ASSERT_TRUE(riverObjects[0].active);
    EXPECT_EQ(riverObjects[0].x, -15.0f);
    simulationTick();
    EXPECT_EQ(riverObjects[0].x, -15.0f + 3.0f * 0.02f);
}

TEST_F(TickTest, EveryTickMakesExactlyTwoDrawsWhenNothingSpawns)
{
    for (GameState state : {StateTitle, StatePlaying, StateScoreList, StateNameEntry}) {
        SetUp();
        gameState = state;
        scriptDraws(std::vector<int32_t>(20, QuietDraw));
        runTicks(10);
        EXPECT_EQ(scriptedDraws.next, 20u) << "state " << state;
        EXPECT_EQ(scriptedDraws.overdraws, 0) << "state " << state;
    }
}
