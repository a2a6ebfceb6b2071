// Crashes, bites and eats with their combo, lives, effects and cues, and trunks running aground.
#include "game/game_fixture.h"

#include <cmath>

using CollideTest = GameTest;

// The crocodile sits at (-5, 0) with a 5.2 x 0.8 box: x from -7.6 to -2.6.
constexpr float FrontX = -3.0f; // more than one unit right of the centre: eaten
// -7.0 lies inside the box, 0.6 right of its left end and two units left of the centre, well
// outside the eating zone.
constexpr float TailX = -7.0f;  // bites

// Overlap needs a shared length: intervals that only touch at an end, such as 0..2 and 2..4, don't
// overlap, while nested and equal intervals do. Each case is checked in both argument orders, so
// the function must be symmetric.
TEST(IntervalOverlap, SharedLengthIsNeeded)
{
    struct Case {
        float a, b, c, d;
        bool overlap;
    };
    const Case cases[] = {
        {0, 2, 1, 3, true},  {1, 3, 0, 2, true}, {0, 2, 2, 4, false}, {2, 4, 0, 2, false},
        {0, 4, 1, 2, true},  {1, 2, 0, 4, true}, {0, 2, 0, 2, true},  {0, 1, 3, 4, false},
        {3, 4, 0, 1, false}, {0, 2, 0, 1, true}, {0, 2, 1, 2, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(intervalOverlap(c.a, c.b, c.c, c.d), c.overlap)
            << c.a << ".." << c.b << " and " << c.c << ".." << c.d;
        EXPECT_EQ(intervalOverlap(c.c, c.d, c.a, c.b), c.overlap) << "swapped";
    }
}

// Boxes are centred on x and y; with big at the origin it spans x -3..3 and y -1..1. The contact
// point weights each centre by the other box's size: x = (0 × 2 + 3 × 6) / 8 = 2.25 and y = (0 × 2
// + 1 × 2) / 4 = 0.5. Moving small to y 2 or to x 4 leaves only a touching edge, which is no hit.
TEST(BoxContact, HitNeedsBothAxesAndMeetsNearerTheSmallerBox)
{
    Actor big;
    clearActor(big);
    big.width = 6.0f;
    big.height = 2.0f;
    Actor small = big;
    small.width = 2.0f;
    small.height = 2.0f;
    small.x = 3.0f;
    small.y = 1.0f;
    const Contact contact = boxContact(big, small);
    EXPECT_TRUE(contact.hit);
    EXPECT_EQ(contact.x, 2.25f); // (0 x 2 + 3 x 6) / 8: nearer the smaller box's centre
    EXPECT_EQ(contact.y, 0.5f);
    small.y = 2.0f; // boxes touch along y only at an edge
    EXPECT_FALSE(boxContact(big, small).hit);
    small.y = 1.0f;
    small.x = 4.0f;
    EXPECT_FALSE(boxContact(big, small).hit);
}

TEST_F(CollideTest, CrashCostsALifeAndProtects)
{
    // A running combo is set up first so that the crash's reset is visible: 10 points, a stopped
    // timer and a 1.0 window.
    world.game.comboPoints = 80;
    world.game.comboTimer = 1.0f;
    world.game.comboWindow = 1.7f;
    putInSlot(4, stoneAt(-2.2f, 0.0f)); // moves to -2.26 before the test
    simulationTick();
    EXPECT_EQ(world.game.lives, 7);
    EXPECT_EQ(world.game.comboPoints, 10);
    EXPECT_EQ(world.game.comboTimer, 0.0f);
    EXPECT_EQ(world.game.comboWindow, 1.0f);
    EXPECT_EQ(world.game.invulnerableTimer, 2.0f);
    // A crash removes nothing: the stone stays in its slot, unlike an eaten or biting piranha.
    EXPECT_TRUE(world.run.riverObjects[4].active);
    EXPECT_EQ(heardCues, (std::vector<SoundCue>{CueCrash}));
    const Effect &hit = world.run.effects[0];
    ASSERT_TRUE(hit.active);
    EXPECT_EQ(hit.kind, EffectHit);
    // Objects move before collisions are tested, and this stone moves at -3 for one 0.02 s tick,
    // so the contact uses -2.26. The hit lands at the width-weighted point between the crocodile
    // (5.2) and the stone (1.2).
    const float stoneX = -2.2f + -3.0f * 0.02f;
    const float expectX = (-5.0f * 1.2f + stoneX * 5.2f) / (5.2f + 1.2f);
    EXPECT_EQ(hit.x, expectX);
    EXPECT_NEAR(hit.x, -2.77375f, 1e-5f); // hand: (-5 x 1.2 - 2.26 x 5.2) / 6.4
    EXPECT_EQ(hit.y, 0.0f);
    EXPECT_EQ(hit.z, -1.0f);
    EXPECT_EQ(hit.lifetime, 0.3f);
    EXPECT_EQ(hit.startScale, 0.4f);
    EXPECT_EQ(hit.endScale, 1.5f);
    EXPECT_EQ(hit.points, 0);
    EXPECT_EQ(hit.age, 0.0f);
}

// A piranha at the tail takes a life instead of being eaten. It is removed all the same, with a
// hit effect at its x.
TEST_F(CollideTest, TailBite)
{
    putInSlot(0, piranhaAt(TailX, 0.0f, 0.0f));
    simulationTick();
    EXPECT_FALSE(world.run.riverObjects[0].active);
    EXPECT_EQ(world.game.lives, 7);
    EXPECT_EQ(world.game.score, 0u);
    EXPECT_EQ(heardCues, (std::vector<SoundCue>{CueBite}));
    EXPECT_EQ(world.run.effects[0].x, TailX);
    EXPECT_EQ(world.run.effects[0].kind, EffectHit);
}

TEST_F(CollideTest, FrontEat)
{
    // The third argument is the piranha's speed. At 0 it stays where it is put, so the position
    // being tested is exact.
    putInSlot(0, piranhaAt(FrontX, 0.2f, 0.0f));
    simulationTick();
    EXPECT_FALSE(world.run.riverObjects[0].active);
    EXPECT_EQ(world.game.lives, 8);
    EXPECT_EQ(world.game.score, 10u);
    // The score text is zero-padded to eight digits.
    EXPECT_STREQ(world.game.scoreText, "00000010");
    EXPECT_EQ(heardCues, (std::vector<SoundCue>{CueEat}));
    const Effect &pop = world.run.effects[0];
    EXPECT_EQ(pop.kind, EffectPoints);
    EXPECT_EQ(pop.x, FrontX);
    EXPECT_EQ(pop.y, 0.2f);
    EXPECT_EQ(pop.points, 10);
    EXPECT_EQ(pop.lifetime, 1.0f);
    EXPECT_EQ(pop.startScale, 0.4f);
    EXPECT_EQ(pop.endScale, 0.8f);
}

struct ReachCase {
    const char *name;
    float x;
    bool eaten;
};

struct EatReach : CollideTest, ::testing::WithParamInterface<ReachCase> {};

// The eating zone lies strictly more than one unit right of the centre at -5. At -4.0 the piranha
// bites (7 lives), at -3.99 it is eaten, and at -2.8 it is still inside the box's right end at
// -2.6.
TEST_P(EatReach, IsMoreThanOneUnitRightOfTheCentre)
{
    const ReachCase c = GetParam();
    putInSlot(0, piranhaAt(c.x, 0.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.score, c.eaten ? 10u : 0u);
    EXPECT_EQ(world.game.lives, c.eaten ? 8 : 7);
}

INSTANTIATE_TEST_SUITE_P(Collide, EatReach,
                         ::testing::Values(ReachCase{"exactlyOneUnit", -4.0f, false},
                                           ReachCase{"justBeyondOneUnit", -3.99f, true},
                                           ReachCase{"atTheCentre", -5.0f, false},
                                           ReachCase{"atTheSnout", -2.8f, true}),
                         [](const ::testing::TestParamInfo<ReachCase> &info) {
                             return std::string(info.param.name);
                         });

// Eats in one run, each a given number of ticks after the one before.
TEST_F(CollideTest, ComboDoublesUpToOneSixtyWithWindowSums)
{
    // ticksBefore counts the ticks since the previous eat, including the eat's own tick, hence
    // runTicks(ticksBefore - 1). Points start at 10, double with each eat inside the window, and
    // stay at 160 once they reach it.
    struct Step {
        int ticksBefore;
        int32_t points;
        float window; // comboTimer and comboWindow right after the eat
    };
    // The timer runs down 0.02 a tick, and the second eat comes 25 ticks after the first. That
    // leaves 1.0 - 25 × 0.02 = 0.5, and adding a new 1.0 gives 1.5. The subtraction is repeated in
    // float one tick at a time so the rounding matches the exact comparisons below.
    float second = 1.0f; // the first window run down over 25 ticks, plus the first window
    for (int tick = 0; tick < 25; ++tick)
        second = second - 0.02f;
    second = second + 1.0f;
    const Step steps[] = {
        {1, 10, 1.0f},   {25, 20, second}, {15, 40, 1.7f},  {10, 80, 1.7f},
        {10, 160, 1.7f}, {10, 160, 1.7f},  {10, 160, 1.7f},
    };
    uint32_t expectScore = 0;
    for (const Step &step : steps) {
        runTicks(step.ticksBefore - 1);
        putInSlot(0, piranhaAt(FrontX, 0.0f, 0.0f));
        simulationTick();
        expectScore += static_cast<uint32_t>(step.points);
        EXPECT_EQ(world.game.comboPoints, step.points);
        EXPECT_EQ(world.game.comboTimer, step.window) << "points " << step.points;
        EXPECT_EQ(world.game.comboWindow, step.window);
        EXPECT_EQ(world.game.score, expectScore);
    }
    EXPECT_NEAR(second, 1.5f, 1e-5f);
}

// The combo step runs before the collisions, so the timer falls from 0.01 to -0.01 in this tick
// and the combo restarts at 10 points. The new window is that leftover plus the old 1.5 window,
// 1.49, and the pop keeps the 10-point size.
TEST_F(CollideTest, EatAsTheWindowJustClosedKeepsTheOldWindow)
{
    world.game.comboPoints = 40;
    world.game.comboTimer = 0.01f; // falls to -0.01 in this tick's combo step
    world.game.comboWindow = 1.5f;
    putInSlot(0, piranhaAt(FrontX, 0.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.comboPoints, 10);
    EXPECT_EQ(world.game.comboTimer, (0.01f - 0.02f) + 1.5f);
    EXPECT_EQ(world.game.comboWindow, world.game.comboTimer);
    EXPECT_EQ(world.run.effects[0].startScale, 0.4f);
}

// One tick later the window is back at 1.0.
TEST_F(CollideTest, EatAfterTheWindowClosedOpensAFreshOne)
{
    // With the timer already at 0 before the tick, the eat opens a plain 1.0 window. In the case
    // above, the timer crossed zero within the same tick instead.
    world.game.comboPoints = 40;
    world.game.comboTimer = 0.0f;
    world.game.comboWindow = 1.5f;
    putInSlot(0, piranhaAt(FrontX, 0.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.comboPoints, 10);
    EXPECT_EQ(world.game.comboTimer, 1.0f);
    EXPECT_EQ(world.game.comboWindow, 1.0f);
}

struct ExtraLifeCase {
    uint32_t score;
    int32_t lives;
    int32_t points; // of the eat: 10 starts a combo, more doubles a running one
    uint32_t expectScore;
    int32_t expectLives;
    bool timerReset;
    const char *text;
};

struct ExtraLives : CollideTest, ::testing::WithParamInterface<ExtraLifeCase> {};

// One life is added when the score passes a multiple of 1000; even a jump from 950 to 1110 gives
// only one, and 980 to 990 gives none. At 8 lives the count stays 8, though the extra-life timer
// still resets. Past 99,999,999 the text shows only the last eight digits.
TEST_P(ExtraLives, OnePerThousandNeverTwo)
{
    const ExtraLifeCase c = GetParam();
    world.game.score = c.score;
    world.game.lives = c.lives;
    // For a bigger eat, half its points and a running timer are set first, so the eat doubles
    // them; a 160-point eat needs 80 beforehand.
    if (c.points > 10) {
        world.game.comboPoints = c.points / 2;
        world.game.comboTimer = 0.5f;
    }
    putInSlot(0, piranhaAt(FrontX, 0.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.score, c.expectScore);
    EXPECT_EQ(world.game.lives, c.expectLives);
    EXPECT_EQ(world.game.extraLifeTimer == 0.0f, c.timerReset);
    EXPECT_STREQ(world.game.scoreText, c.text);
}

INSTANTIATE_TEST_SUITE_P(Collide, ExtraLives,
                         ::testing::Values(ExtraLifeCase{990, 5, 20, 1010, 6, true, "00001010"},
                                           ExtraLifeCase{950, 5, 160, 1110, 6, true, "00001110"},
                                           ExtraLifeCase{980, 5, 10, 990, 5, false, "00000990"},
                                           ExtraLifeCase{1990, 8, 20, 2010, 8, true, "00002010"},
                                           ExtraLifeCase{99999990, 3, 20, 100000010, 4, true,
                                                         "00000010"}),
                         [](const ::testing::TestParamInfo<ExtraLifeCase> &info) {
                             return "from" + std::to_string(info.param.score) + "By" +
                                    std::to_string(info.param.points);
                         });

// While the crocodile is invulnerable, every object passes through it: nothing is removed, and
// lives, score and cues stay as they were.
TEST_F(CollideTest, ProtectionPassesThroughEverything)
{
    world.game.invulnerableTimer = 1.0f;
    putInSlot(0, piranhaAt(FrontX, 0.0f, 0.0f));
    putInSlot(1, piranhaAt(TailX, 0.0f, 0.0f));
    putInSlot(2, stoneAt(-4.0f, 0.0f));
    putInSlot(3, trunkAt(-6.0f, 0.2f));
    simulationTick();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_TRUE(world.run.riverObjects[slot].active) << slot;
    EXPECT_EQ(world.game.lives, 8);
    EXPECT_EQ(world.game.score, 0u);
    EXPECT_TRUE(heardCues.empty());
}

// The tick adds 0.02 before collisions, so 1.9 is tested as 1.92 and 2.0 as 2.02. The stone passes
// over only on the lower side of that switch.
struct DiveCase {
    float diveTimerBefore; // the tick adds 0.02 before the collisions
    bool obstacleHits;
};

struct DiveHalves : CollideTest, ::testing::WithParamInterface<DiveCase> {};

TEST_P(DiveHalves, ObstaclesPassOverOnlyInTheFirstHalf)
{
    const DiveCase c = GetParam();
    world.game.diving = true;
    world.game.diveTimer = c.diveTimerBefore;
    putInSlot(0, stoneAt(-4.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.lives, c.obstacleHits ? 7 : 8);
}

// A piranha in front bites through the whole dive.
TEST_P(DiveHalves, PiranhaInFrontBitesThroughout)
{
    world.game.diving = true;
    world.game.diveTimer = GetParam().diveTimerBefore;
    putInSlot(0, piranhaAt(FrontX, 0.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.lives, 7);
    EXPECT_EQ(world.game.score, 0u);
}

INSTANTIATE_TEST_SUITE_P(Collide, DiveHalves,
                         ::testing::Values(DiveCase{0.0f, false}, DiveCase{1.9f, false},
                                           DiveCase{2.0f, true}, DiveCase{3.9f, true}),
                         [](const ::testing::TestParamInfo<DiveCase> &info) {
                             // lround gives a whole number of tenths, because a test name cannot
                             // hold a float's decimal point; the names read as diveTimer19Tenths.
                             return "diveTimer" +
                                    std::to_string(
                                        std::lround(info.param.diveTimerBefore * 10.0f)) +
                                    "Tenths";
                         });

// The tick that ends the dive lets the crocodile eat again.
TEST_F(CollideTest, TheTickThatEndsTheDiveEats)
{
    // 3.99 + 0.02 reaches 4 and ends the dive before collisions are tested, so the piranha in
    // front is eaten.
    world.game.diving = true;
    world.game.diveTimer = 3.99f;
    putInSlot(0, piranhaAt(FrontX, 0.0f, 0.0f));
    simulationTick();
    EXPECT_FALSE(world.game.diving);
    EXPECT_EQ(world.game.score, 10u);
}

// Two stones and a tail piranha all overlap the crocodile, yet only one crash counts: one life,
// one cue, and the piranha stays active, so it never bit.
TEST_F(CollideTest, OnlyTheFirstHitOfATickCounts)
{
    putInSlot(0, stoneAt(-4.0f, 0.0f));
    putInSlot(1, stoneAt(-6.0f, 0.0f));
    putInSlot(2, piranhaAt(TailX, 0.2f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.lives, 7);
    EXPECT_TRUE(world.run.riverObjects[2].active);
    EXPECT_EQ(heardCues, (std::vector<SoundCue>{CueCrash}));
}

// Both front piranhas are eaten in one tick, and the second doubles the combo: 10 + 20 = 30. Its
// pop grows from 0.5 to 1.0, against 0.4 to 0.8 for 10 points.
TEST_F(CollideTest, TwoPiranhasInFrontAreBothEaten)
{
    putInSlot(3, piranhaAt(FrontX, 0.2f, 0.0f));
    putInSlot(9, piranhaAt(-2.8f, -0.2f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.score, 30u);
    EXPECT_EQ(world.game.comboPoints, 20);
    EXPECT_EQ(world.run.effects[0].points, 10);
    EXPECT_EQ(world.run.effects[1].points, 20);
    EXPECT_EQ(world.run.effects[1].startScale, 0.5f);
    EXPECT_EQ(world.run.effects[1].endScale, 1.0f);
    EXPECT_EQ(heardCues, (std::vector<SoundCue>{CueEat, CueEat}));
}

// The pool is filled with effects numbered by their points, and a further spawn with 99 replaces
// none of them. An eat and a crash still count even though no effect can be shown, and the pool is
// left as it was.
TEST_F(CollideTest, FullEffectPoolStillCounts)
{
    for (int i = 0; i < EffectSlots; ++i)
        spawnEffect(0.0f, 0.0f, 100.0f, 1.0f, 1.0f, EffectHit, i);
    spawnEffect(0.0f, 0.0f, 100.0f, 1.0f, 1.0f, EffectHit, 99);
    for (int i = 0; i < EffectSlots; ++i)
        EXPECT_EQ(world.run.effects[i].points, i);
    putInSlot(0, piranhaAt(FrontX, 0.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.score, 10u);
    EXPECT_EQ(world.game.comboTimer, 1.0f);
    putInSlot(0, stoneAt(-4.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.lives, 7);
    for (int i = 0; i < EffectSlots; ++i)
        EXPECT_EQ(world.run.effects[i].points, i);
}

// The last life ends play in the tick that takes it: playerAlive falls, the game-over timer starts
// at 0, and the death cue follows the bite cue.
TEST_F(CollideTest, LastLifeDiesInTheSameTick)
{
    world.game.lives = 1;
    putInSlot(0, piranhaAt(TailX, 0.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.lives, 0);
    EXPECT_FALSE(world.game.playerAlive);
    EXPECT_EQ(world.game.gameOverTimer, 0.0f);
    EXPECT_EQ(heardCues, (std::vector<SoundCue>{CueBite, CueDeath}));
}

struct OutsidePlay : CollideTest, ::testing::WithParamInterface<GameState> {};

// Outside play, that is on the title, score list and name entry screens, the crocodile meets
// nothing and lives stay 8.
TEST_P(OutsidePlay, NoCollisions)
{
    world.run.gameState = GetParam();
    putInSlot(0, stoneAt(-4.0f, 0.0f));
    simulationTick();
    EXPECT_EQ(world.game.lives, 8);
}

INSTANTIATE_TEST_SUITE_P(Collide, OutsidePlay,
                         ::testing::Values(StateTitle, StateScoreList, StateNameEntry),
                         [](const ::testing::TestParamInfo<GameState> &info) {
                             // The names use the state's enum number.
                             return "state" + std::to_string(info.param);
                         });

// Once dead, with the game over already handled, the crocodile eats nothing.
TEST_F(CollideTest, NoCollisionsWhenDead)
{
    world.game.playerAlive = false;
    world.game.gameOverHandled = true;
    putInSlot(0, piranhaAt(FrontX, 0.0f, 0.0f));
    simulationTick();
    EXPECT_TRUE(world.run.riverObjects[0].active);
}

// The title state keeps the crocodile out of collisions, so only grounding acts here. The stone
// spans 4.4..5.6, and the trunk, 4.0 wide, starts at 5.7.
TEST_F(CollideTest, TrunkStopsOnAStoneFromItsTouchOn)
{
    world.run.gameState = StateTitle;
    putInSlot(0, stoneAt(5.0f, 0.0f));
    putInSlot(1, trunkAt(7.7f, 0.0f)); // left end 5.7 is 0.1 right of the stone's right end
    simulationTick();
    EXPECT_FALSE(
        world.run.riverObjects[1].grounded); // the gap closes by 0.04 a tick: 0.06, 0.02, -0.02
    simulationTick();
    EXPECT_FALSE(world.run.riverObjects[1].grounded);
    simulationTick();
    EXPECT_TRUE(world.run.riverObjects[1].grounded);
    // Once grounded, the trunk takes the stone's speed of -3.
    EXPECT_EQ(world.run.riverObjects[1].vx, -3.0f);
}

// The floating trunk touches both grounded objects, which are listed in slot order 0 then 5. It
// ends with vx -2 from slot 5, so the last grounded object it touches sets its speed.
TEST_F(CollideTest, LaterGroundedObjectWins)
{
    world.run.gameState = StateTitle;
    Actor slowGround = trunkAt(0.0f, 0.0f);
    slowGround.grounded = true;
    slowGround.vx = -2.0f;
    putInSlot(0, stoneAt(-2.0f, 0.0f));
    putInSlot(5, slowGround);
    putInSlot(2, trunkAt(-2.5f, 0.3f)); // touches both grounded objects
    const GroundingLists lists = listGroundedAndFloating();
    EXPECT_EQ(lists.groundedCount, 2);
    EXPECT_EQ(lists.groundedIndices[0], 0);
    EXPECT_EQ(lists.groundedIndices[1], 5);
    groundFloatingObjects();
    EXPECT_TRUE(world.run.riverObjects[2].grounded);
    EXPECT_EQ(world.run.riverObjects[2].vx, -2.0f);
}

// Grounding tests against lists made before the pass, so trunk 2, which touches only trunk 1,
// grounds one call later. Piranhas are never listed as floating and keep their own speed even on a
// stone.
TEST_F(CollideTest, GroundingSpreadsOneLinkPerTickAndSkipsPiranhas)
{
    world.run.gameState = StateTitle;
    putInSlot(0, stoneAt(0.0f, 0.0f));
    putInSlot(1, trunkAt(2.5f, 0.0f)); // touches the stone
    putInSlot(2, trunkAt(6.0f, 0.0f)); // touches trunk 1 only
    putInSlot(3, piranhaAt(0.2f, 0.0f, 3.0f));
    EXPECT_EQ(listGroundedAndFloating().floatingCount, 2); // the two trunks, not the piranha
    groundFloatingObjects();
    EXPECT_TRUE(world.run.riverObjects[1].grounded); // both listed before any pair was tested
    EXPECT_FALSE(world.run.riverObjects[2].grounded);
    EXPECT_FALSE(world.run.riverObjects[3].grounded);
    EXPECT_EQ(world.run.riverObjects[3].vx, 3.0f);
    groundFloatingObjects();
    EXPECT_TRUE(world.run.riverObjects[2].grounded);
    EXPECT_EQ(world.run.riverObjects[2].vx, -3.0f);
}
