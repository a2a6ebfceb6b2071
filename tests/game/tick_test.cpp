// The fixed step: timers and their single-precision thresholds, steering, motion, animation,
// effects, water, and the order of the steps.
#include "game/game_fixture.h"

#include <cmath>

using TickTest = GameTest;

// Ticks until a condition first holds, counting from 1; 0 when it never holds within limit.
template <typename Condition>
static int firstTickWhen(Condition condition, int limit)
{
    // Each pass runs one tick before checking, so the returned number is how many ticks had run
    // when the condition first held; a condition already true before the first tick is not
    // noticed.
    for (int tick = 1; tick <= limit; ++tick) {
        simulationTick();
        if (condition())
            return tick;
    }
    // Ticks count from 1, so 0 is never a real answer, and a test comparing with an expected tick
    // fails plainly when the limit runs out.
    return 0;
}

// Records which ticks changed secondsPlayed over 160 ticks of play; after the first count on tick
// 51, the counts come fifty ticks apart, one second of 0.02 steps.
TEST_F(TickTest, FirstSecondIsCountedOnTheFiftyFirstTickThenEveryFifty)
{
    std::vector<int> countedOn;
    for (int tick = 1; tick <= 160; ++tick) {
        // Read before each tick, so a change is pinned on the tick that made it.
        const uint32_t before = world.game.secondsPlayed;
        simulationTick();
        if (world.game.secondsPlayed != before)
            countedOn.push_back(tick);
    }
    // Fifty single-precision additions of 0.02 stay just below 1, the 51st passes it.
    EXPECT_EQ(countedOn, (std::vector<int>{51, 101, 151}));
}

// One row of the table: the state and life the world is put in, and the seconds expected after 101
// ticks.
struct SecondsCase {
    GameState state;
    bool alive;
    uint32_t expected;
};

struct SecondsCounting : TickTest, ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SecondsCounting, OnlyWhileAlivePlaying)
{
    const SecondsCase c = GetParam();
    world.run.gameState = c.state;
    world.game.playerAlive = c.alive;
    world.game.gameOverHandled = true; // keeps the dead case away from the score table
    // 101 ticks include both counting ticks seen above (51 and 101), so a playing, living
    // crocodile ends on 2 and every other row must stay at 0.
    runTicks(101);
    EXPECT_EQ(world.game.secondsPlayed, c.expected);
    // The fraction is counted in every state.
    EXPECT_GT(world.game.secondTimer, 0.0f);
    EXPECT_LT(world.game.secondTimer, 0.021f);
}

INSTANTIATE_TEST_SUITE_P(
    Tick, SecondsCounting,
    ::testing::Values(SecondsCase{StatePlaying, true, 2}, SecondsCase{StatePlaying, false, 0},
                      SecondsCase{StateTitle, true, 0}, SecondsCase{StateScoreList, true, 0},
                      SecondsCase{StateNameEntry, true, 0}),
    [](const ::testing::TestParamInfo<SecondsCase> &info) {
        // Builds names such as state<number>Alive from the enum value; the life suffix keeps the
        // two playing rows apart.
        return "state" + std::to_string(info.param.state) + (info.param.alive ? "Alive" : "Dead");
    });

TEST_F(TickTest, ExtraLifeTimerPassesOnePointFiveOnTheSeventySixthTick)
{
    // Starting from zero lets the tick count alone decide when 1.5 is passed.
    world.game.extraLifeTimer = 0.0f;
    // Seventy-five single-precision steps of 0.02 stay below 1.5, and the 76th lands near 1.52,
    // hence the bounds below.
    const int passed = firstTickWhen([] { return world.game.extraLifeTimer >= 1.5f; }, 200);
    EXPECT_EQ(passed, 76);
    const float stoppedAt = world.game.extraLifeTimer;
    EXPECT_GT(stoppedAt, 1.51f);
    EXPECT_LT(stoppedAt, 1.53f);
    // Ten further ticks would add 0.2 if the timer still ran, so an unchanged value shows it has
    // stopped.
    runTicks(10);
    EXPECT_EQ(world.game.extraLifeTimer, stoppedAt); // stops where it passed, not capped at 1.5
}

TEST_F(TickTest, EffectOfThreeTenthsIsRetiredInTheSixteenthTick)
{
    // Retiring in tick 16 means the age after fifteen steps of 0.02 was not yet past 0.3, and the
    // sixteenth, near 0.32, was; the age stays where it stopped, as the last check reads it.
    spawnEffect(1.0f, 2.0f, 0.3f, 0.4f, 1.5f, EffectHit, 0);
    ASSERT_TRUE(world.run.effects[0].active);
    const int retired = firstTickWhen([] { return !world.run.effects[0].active; }, 100);
    EXPECT_EQ(retired, 16);
    EXPECT_GT(world.run.effects[0].age, 0.3f);
}

// Arrow keys held for a case, copied into the world by holdArrows before a tick.
struct HeldArrows {
    bool left, right, up, down;
};

void holdArrows(const HeldArrows &held)
{
    world.run.leftHeld = held.left;
    world.run.rightHeld = held.right;
    world.run.upHeld = held.up;
    world.run.downHeld = held.down;
}

std::string nameOf(const HeldArrows &held)
{
    // Joined in the fixed order Left, Right, Up, Down, so {false, true, false, true} names the
    // case RightDown.
    std::string name = std::string(held.left ? "Left" : "") + (held.right ? "Right" : "") +
                       (held.up ? "Up" : "") + (held.down ? "Down" : "");
    // No arrows gives None, since an empty string is not a valid test name.
    return name.empty() ? "None" : name;
}

// Expected position and stepDuration after one tick from the origin with the given arrows.
struct SteeringCase {
    HeldArrows held;
    float x, y, stepDuration;
};

struct Steering : TickTest, ::testing::WithParamInterface<SteeringCase> {};

// From (0, 0), one tick.
TEST_P(Steering, MovesAndPacesByTheHeldArrows)
{
    // Read from the table: Left moves 4 x 0.02 = 0.08 and sets stepDuration to 0, which freezes
    // paddling; Right moves 5 x 0.02 with 0.1; Up and Down move 3 x 0.02 and keep the 0.15 of no
    // input. With both of a pair held, Left and Up win.
    const SteeringCase c = GetParam();
    world.game.player.x = 0.0f;
    world.game.player.y = 0.0f;
    holdArrows(c.held);
    simulationTick();
    // Exact comparisons, because the table holds the single-precision results themselves.
    EXPECT_EQ(world.game.player.x, c.x);
    EXPECT_EQ(world.game.player.y, c.y);
    EXPECT_EQ(world.game.player.stepDuration, c.stepDuration);
}

// Right moves by 5 x 0.02 in single precision, one step below 0.1.
INSTANTIATE_TEST_SUITE_P(
    Tick, Steering,
    ::testing::Values(SteeringCase{{false, false, false, false}, 0.0f, 0.0f, 0.15f},
                      SteeringCase{{true, false, false, false}, -0.08f, 0.0f, 0.0f},
                      SteeringCase{{false, true, false, false}, 0.099999994f, 0.0f, 0.1f},
                      SteeringCase{{true, true, false, false}, -0.08f, 0.0f, 0.0f},
                      SteeringCase{{false, false, true, false}, 0.0f, 0.06f, 0.15f},
                      SteeringCase{{false, false, false, true}, 0.0f, -0.06f, 0.15f},
                      SteeringCase{{false, false, true, true}, 0.0f, 0.06f, 0.15f},
                      SteeringCase{{false, true, false, true}, 0.099999994f, -0.06f, 0.1f}),
    [](const ::testing::TestParamInfo<SteeringCase> &info) { return nameOf(info.param.held); });

// Shows the two literals are distinct floats, so the Right rows really test the single-precision
// product rather than 0.1.
TEST(SteeringRight, FallsOneStepShortOfATenth) { EXPECT_NE(0.099999994f, 0.1f); }

// A start just inside one edge with the arrow toward it, and the edge value expected after three
// ticks.
struct ClampCase {
    float x, y;
    HeldArrows held;
    float expectX, expectY;
};

struct Clamping : TickTest, ::testing::WithParamInterface<ClampCase> {};

TEST_P(Clamping, HoldsTheCentreOnTheField)
{
    const ClampCase c = GetParam();
    world.game.player.x = c.x;
    world.game.player.y = c.y;
    holdArrows(c.held);
    // The first tick already pushes past the edge (for example -9.95 - 0.08 = -10.03) and the next
    // two keep pushing, so the clamp must hold on every tick, not only on the crossing one.
    runTicks(3);
    EXPECT_EQ(world.game.player.x, c.expectX);
    EXPECT_EQ(world.game.player.y, c.expectY);
}

INSTANTIATE_TEST_SUITE_P(
    Tick, Clamping,
    ::testing::Values(ClampCase{-9.95f, 0.0f, {true, false, false, false}, -10.0f, 0.0f},
                      ClampCase{9.95f, 0.0f, {false, true, false, false}, 10.0f, 0.0f},
                      ClampCase{0.0f, 7.48f, {false, false, true, false}, 0.0f, 7.5f},
                      ClampCase{0.0f, -7.48f, {false, false, false, true}, 0.0f, -7.5f}),
    [](const ::testing::TestParamInfo<ClampCase> &info) { return nameOf(info.param.held); });

// The clamp holds the dead crocodile too, and outside play.
TEST_F(TickTest, CentreOfTheDeadCrocodileIsClampedOutsidePlay)
{
    world.game.playerAlive = false;
    world.game.gameOverHandled = true;
    // Even on the title with a dead crocodile, one tick brings 12 to 10 and -9 to -7.5, the
    // field's limits in x and y.
    world.run.gameState = StateTitle;
    world.game.player.x = 12.0f;
    world.game.player.y = -9.0f;
    simulationTick();
    EXPECT_EQ(world.game.player.x, 10.0f);
    EXPECT_EQ(world.game.player.y, -7.5f);
}

struct LeavingCase {
    const char *name;
    // Builds a fresh actor for the case; a function pointer lets the table hold capture-free
    // lambdas.
    Actor (*make)();
    int activeTicks; // ticks it survives; 0 for never retired within 5
};

struct Leaving : TickTest, ::testing::WithParamInterface<LeavingCase> {};

TEST_P(Leaving, OnlyOnTheSideItMovesToward)
{
    const LeavingCase c = GetParam();
    world.run.gameState = StateTitle;
    // Slot 7 is the one watched below.
    putInSlot(7, c.make());
    int survived = 0;
    // The loop stops once the object is retired; survived keeps the last tick after which it was
    // still active, so a retirement in tick 2 gives 1.
    for (int tick = 1; tick <= 5 && world.run.riverObjects[7].active; ++tick) {
        simulationTick();
        if (world.run.riverObjects[7].active)
            survived = tick;
    }
    // Zero in the table means the object must outlast all five ticks: a piranha at -15 moving
    // right and a stone at 15 moving left sit outside the field yet are kept, since each moves
    // toward it.
    if (c.activeTicks == 0)
        EXPECT_TRUE(world.run.riverObjects[7].active);
    else
        EXPECT_EQ(survived, c.activeTicks);
}

// Stone: -11.1, -11.16, -11.22 < -11.2. Trunk: -13.9, -13.96, -14.02 < -14.
// Piranha: 10.6, 10.66, 10.72 > 10.7.
INSTANTIATE_TEST_SUITE_P(
    Tick, Leaving,
    ::testing::Values(
        LeavingCase{"stonePastTheLeft", [] { return stoneAt(-11.1f, 0.0f); }, 1},
        LeavingCase{"trunkPastTheLeft", [] { return trunkAt(-13.9f, 0.0f); }, 1},
        LeavingCase{"piranhaPastTheRight", [] { return piranhaAt(10.6f, 0.0f, 3.0f); }, 1},
        LeavingCase{"piranhaBornLeft", [] { return piranhaAt(-15.0f, 3.0f, 3.0f); }, 0},
        LeavingCase{"stoneBornRight", [] { return stoneAt(15.0f, 3.0f); }, 0}),
    [](const ::testing::TestParamInfo<LeavingCase> &info) { return std::string(info.param.name); });

TEST_F(TickTest, MotionUsesSinglePrecisionProducts)
{
    world.run.gameState = StateTitle;
    putInSlot(0, piranhaAt(-15.0f, 0.0f, 4.9f));
    simulationTick();
    // The step is formed as a float product and added to -15 in float, as the tick does; a double
    // computation could differ in the last place and break the exact comparison.
    const float step = 4.9f * 0.02f;
    EXPECT_EQ(world.run.riverObjects[0].x, -15.0f + step);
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
    // Worked: with duration 0.0075, one tick's 0.02 covers two whole steps (0.015), so step 0
    // becomes 2; with 0.2, a timer at 0.19 reaches 0.21 after one tick, and step 3 advances and
    // wraps to 0.
    const Case cases[] = {
        {3, 0.0f, 2, 0.05f, 2},   // frozen: nothing changes
        {1, 0.1f, 3, 0.0f, 0},    // a single frame holds step 0
        {3, 0.0075f, 0, 0.0f, 2}, // two steps fit into one tick
        {3, 0.2f, 3, 0.19f, 0},   // wraps modulo the sequence length
        {3, 0.2f, 1, 0.17f, 1},   // 0.19 is not yet past 0.2
    };
    for (const Case &c : cases) {
        // Speed 0 keeps the actor in place, so only the animation fields set below matter.
        Actor actor = piranhaAt(0.0f, 0.0f, 0.0f);
        actor.frameCount = c.frameCount;
        actor.stepDuration = c.stepDuration;
        actor.animStep = c.animStep;
        actor.stepTimer = c.stepTimer;
        updateActor(actor);
        EXPECT_EQ(actor.animStep, c.expectStep) << "duration " << c.stepDuration;
    }
    // A frozen actor keeps its timer too: with duration 0 no time is added, so 0.05 stays exact.
    Actor frozen = piranhaAt(0.0f, 0.0f, 0.0f);
    frozen.stepDuration = 0.0f;
    frozen.stepTimer = 0.05f;
    updateActor(frozen);
    EXPECT_EQ(frozen.stepTimer, 0.05f);
}

TEST_F(TickTest, FastPiranhaAdvancesEverySixOrSevenTicks)
{
    world.run.gameState = StateTitle;
    Actor fish = piranhaAt(-15.0f, 0.0f, 4.9f);
    // 0.6 / 4.9 is about 0.1224 s per step; the division runs in double and is narrowed once.
    fish.stepDuration = static_cast<float>(0.6 / 4.9f);
    putInSlot(0, fish);
    std::vector<int> changes;
    int32_t last = 0;
    // Six ticks give 0.12, short of 0.1224, and seven give 0.14, so the first change comes at tick
    // 7; the 0.0176 left over lets six more ticks reach 0.1376, which is why the gaps alternate
    // between 6 and 7.
    for (int tick = 1; tick <= 80; ++tick) {
        simulationTick();
        if (world.run.riverObjects[0].animStep != last)
            changes.push_back(tick);
        last = world.run.riverObjects[0].animStep;
    }
    // Eighty ticks at one change per 6 or 7 ticks give about a dozen, so at least ten must be
    // seen.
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
    // The cases fit blinkOn being true when the periods left, t / period rounded up, is odd: 0.1 /
    // 0.2 gives 1 (on), 0.3 gives 2 (off), 1.75 gives 9 (on), 1.9 gives 10 (off); zero or negative
    // t or period, and the huge t, give off.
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
    // Ten ticks of 0.02 make one 0.2 period, so after the first switch the frame flips every ten
    // ticks, and once the timer runs out at tick 101 the normal set stays.
    world.game.invulnerableTimer = 2.0f;
    std::vector<int> switches;
    PictureSet shown = PicturesCroco;
    for (int tick = 1; tick <= 105; ++tick) {
        simulationTick();
        if (world.game.player.frameSet != shown)
            switches.push_back(tick);
        shown = world.game.player.frameSet;
    }
    // 2.0 - 11 x 0.02 = 1.78 is the first value below ten periods of 0.2.
    EXPECT_EQ(switches, (std::vector<int>{11, 21, 31, 41, 51, 61, 71, 81, 91, 101}));
    EXPECT_EQ(world.game.player.frameSet, PicturesCroco);
}

TEST_F(TickTest, FramesAreChosenOnlyInPlay)
{
    world.game.invulnerableTimer = 1.7f; // red once a tick takes it below 1.6
    world.game.player.frameSet = PicturesCroco;
    world.run.gameState = StateScoreList;
    // In the score list a tick leaves the frame set alone even though the timer falls; the next
    // tick, in play, picks the red set.
    simulationTick();
    EXPECT_EQ(world.game.player.frameSet, PicturesCroco);
    world.run.gameState = StatePlaying;
    simulationTick();
    EXPECT_EQ(world.game.player.frameSet, PicturesCrocoRed);
}

TEST_F(TickTest, WaterPhasesWrapAboveOne)
{
    float previous = world.run.waterPhaseU;
    // The lambda keeps the previous phase across calls by reference, so it reports the first tick
    // on which the phase went down, that is, wrapped.
    const int wrapped = firstTickWhen(
        [&previous] {
            const bool fell = world.run.waterPhaseU < previous;
            previous = world.run.waterPhaseU;
            return fell;
        },
        200);
    EXPECT_EQ(wrapped, 101); // a hundred additions of 0.01 stay just below 1
    // After wrapping, U holds the overshoot above 1, a value between 0 and one step, rather than
    // 0.
    EXPECT_GT(world.run.waterPhaseU, 0.0f);
    EXPECT_LT(world.run.waterPhaseU, 0.0101f);
    // One tick from 0.9995 gives about 0.0005, which fits a step of 0.001 with the whole 1 dropped
    // and the overshoot kept.
    world.run.waterPhaseV = 0.9995f;
    simulationTick();
    EXPECT_NEAR(world.run.waterPhaseV, 0.0005f, 1e-6f);
}

TEST_F(TickTest, ComboClosesOnTheTickAfterItRunsOut)
{
    // With 0.01 left and a step of 0.02, the first tick drives the timer below zero without
    // closing the combo.
    world.game.comboTimer = 0.01f;
    world.game.comboWindow = 1.5f;
    simulationTick();
    // The expected value is formed in float, the same -0.01 the tick computes.
    EXPECT_EQ(world.game.comboTimer, 0.01f - 0.02f);
    EXPECT_EQ(world.game.comboWindow, 1.5f);
    // The second tick finds the timer at or below zero, sets it to 0 and resets the window to 1.0.
    simulationTick();
    EXPECT_EQ(world.game.comboTimer, 0.0f);
    EXPECT_EQ(world.game.comboWindow, 1.0f);
}

TEST_F(TickTest, DiveEndsOnTheTwoHundredFirstTick)
{
    startDive();
    ASSERT_TRUE(world.game.diving);
    const int ended = firstTickWhen([] { return !world.game.diving; }, 400);
    EXPECT_EQ(ended, 201); // 200 single-precision additions of 0.02 stay at or below 4
    const float last = world.game.diveTimer;
    runTicks(5);
    EXPECT_EQ(world.game.diveTimer, last); // kept until the next dive
}

TEST_F(TickTest, DeadCrocodileIgnoresArrowsAndStopsPaddling)
{
    world.game.playerAlive = false;
    world.game.gameOverHandled = true;
    // Set to a non-zero duration and step 3 first, so the checks show the tick zeroing the
    // duration while the frozen step stays put.
    world.game.player.stepDuration = 0.15f;
    world.game.player.animStep = 3;
    world.run.upHeld = world.run.rightHeld = true;
    const float x = world.game.player.x, y = world.game.player.y;
    runTicks(20);
    EXPECT_EQ(world.game.player.x, x);
    EXPECT_EQ(world.game.player.y, y);
    EXPECT_EQ(world.game.player.stepDuration, 0.0f);
    EXPECT_EQ(world.game.player.animStep, 3);
    // Twenty ticks of 0.02 make about 0.4; the lower bound allows for single-precision shortfall
    // and shows the game-over timer runs while dead.
    EXPECT_GT(world.game.gameOverTimer, 0.39f);
}

TEST_F(TickTest, SpawnedObjectsFirstMoveInTheNextTick)
{
    world.run.gameState = StateTitle;
    // Piranha: draw 0, speed index 0 (its base speed), row 75 (y 0); obstacle attempt fails.
    scriptDraws({0, 0, 75 * 218, QuietDraw});
    simulationTick();
    // The tick that spawns the piranha places it at its kind's entry x without moving it; only the
    // next tick adds baseSpeed x 0.02.
    const ActorKindInfo &piranha = actorKinds[KindPiranha];
    ASSERT_TRUE(world.run.riverObjects[0].active);
    EXPECT_EQ(world.run.riverObjects[0].x, piranha.entryX);
    simulationTick();
    EXPECT_EQ(world.run.riverObjects[0].x, piranha.entryX + piranha.baseSpeed * 0.02f);
}

struct QuietTicks : TickTest, ::testing::WithParamInterface<GameState> {};

TEST_P(QuietTicks, MakeExactlyTwoDrawsEach)
{
    world.run.gameState = GetParam();
    // Twenty quiet draws for ten ticks: the script must be used up exactly, with none asked for
    // past its end.
    scriptDraws(std::vector<int32_t>(20, QuietDraw));
    runTicks(10);
    EXPECT_EQ(scriptedDraws.next, 20u);
    EXPECT_EQ(scriptedDraws.overdraws, 0);
}

INSTANTIATE_TEST_SUITE_P(Tick, QuietTicks,
                         ::testing::Values(StateTitle, StatePlaying, StateScoreList,
                                           StateNameEntry),
                         [](const ::testing::TestParamInfo<GameState> &info) {
                             // Names each case by the numeric state value.
                             return "state" + std::to_string(info.param);
                         });
