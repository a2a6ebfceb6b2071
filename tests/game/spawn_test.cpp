// The generator, randomBelow, the spawn chances with their rounding, the order of the draws and
// the placing of candidates.
#include "game/game_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using SpawnTest = GameTest;

// Generator values that make randomBelow(n) return r on the first draw.
constexpr int32_t attemptDraw(int32_t r) { return r * 3; }     // n = 10000, bucket 3
constexpr int32_t speedDraw(int32_t r) { return r * 1638; }    // n = 20
constexpr int32_t rowDraw(int32_t r) { return r * 218; }       // n = 150
constexpr int32_t kindDraw(int32_t r) { return r * 3276; }     // n = 10
constexpr int32_t variantDraw(int32_t r) { return r * 10922; } // n = 3

static float decimal(const std::string &text) { return std::stof(text); }

TEST(RandomBelow, ThrowsAwayTheShortBucket)
{
    struct Case {
        int32_t n;
        std::vector<int32_t> values;
        int32_t expected;
        size_t draws;
    };
    const Case cases[] = {
        {10000, {29999}, 9999, 1},
        {10000, {30000, 7}, 2, 2},
        {10000, {32767, 3}, 1, 2},
        {20, {32760, 32759}, 19, 2},
        {150, {32700, 32699}, 149, 2},
        {10, {32760, 32759}, 9, 2},
        {3, {32766, 32765}, 2, 2},
        {1, {32767, 0}, 0, 2},
        {0, {}, 0, 0},
        {-3, {}, 0, 0},
        {40000, {}, 0, 0},
    };
    for (const Case &c : cases) {
        scriptDraws(c.values);
        randomSource = scriptedRandom;
        EXPECT_EQ(randomBelow(c.n), c.expected) << "n " << c.n;
        EXPECT_EQ(drawsTaken(), c.draws) << "n " << c.n;
        EXPECT_EQ(scriptedDraws.overdraws, 0) << "n " << c.n;
    }
    randomSource = nextRandom;
}

TEST(NextRandom, FifteenBitsReproducibleFromTheSeed)
{
    seedRandomGenerator(1);
    const int32_t first[] = {nextRandom(), nextRandom(), nextRandom(), nextRandom()};
    EXPECT_EQ(first[0], 41); // (1 x 214013 + 2531011) >> 16
    EXPECT_EQ(first[1], 18467);
    EXPECT_EQ(first[2], 6334);
    EXPECT_EQ(first[3], 26500);
    seedRandomGenerator(20261217);
    int32_t low = RandomMax, high = 0;
    std::vector<int32_t> sequence;
    for (int i = 0; i < 200000; ++i) {
        const int32_t value = nextRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, RandomMax);
        low = std::min(low, value);
        high = std::max(high, value);
        if (i < 10)
            sequence.push_back(value);
    }
    EXPECT_LT(low, 10);
    EXPECT_GT(high, RandomMax - 10);
    seedRandomGenerator(20261217);
    for (int32_t value : sequence)
        EXPECT_EQ(nextRandom(), value);
}

TEST_F(SpawnTest, ChanceThresholds)
{
    struct Case {
        bool piranha; // which attempt is tested
        uint32_t seconds;
        int32_t r;
        bool spawns;
    };
    // Chances are rounded to single precision and compared with r x 0.0001 in double:
    // 0.012 rounds up (120 spawns), 0.015 rounds down (150 does not), 0.111 rounds up.
    const Case cases[] = {
        {true, 0, 120, true},        {true, 0, 121, false},     {true, 194, 399, true},
        {true, 194, 400, false},     {true, 195, 399, true},    {true, 195, 400, false},
        {true, 1000, 399, true},     {true, 1000, 400, false},  {false, 0, 149, true},
        {false, 0, 150, false},      {false, 1000, 1110, true}, {false, 1000, 1111, false},
        {false, 200000, 9999, true},
    };
    for (const Case &c : cases) {
        SetUp();
        secondsPlayed = c.seconds;
        if (c.piranha)
            scriptDraws({attemptDraw(c.r)});
        else
            scriptDraws({QuietDraw, attemptDraw(c.r)});
        spawnRiverObjects();
        const bool made =
            riverObjects[0].active && (riverObjects[0].kind == KindPiranha) == c.piranha;
        EXPECT_EQ(made, c.spawns) << (c.piranha ? "piranha" : "obstacle") << " at " << c.seconds
                                  << " s, r " << c.r;
    }
}

TEST_F(SpawnTest, DrawOrderOfOneTick)
{
    scriptDraws({attemptDraw(0), speedDraw(5), rowDraw(100), attemptDraw(0), rowDraw(10),
                 kindDraw(2), variantDraw(1)});
    spawnRiverObjects();
    EXPECT_EQ(scriptedDraws.next, 7u);
    EXPECT_EQ(scriptedDraws.overdraws, 0);

    const Actor &fish = riverObjects[0];
    ASSERT_TRUE(fish.active);
    EXPECT_EQ(fish.kind, KindPiranha);
    EXPECT_EQ(fish.vx, 3.5f);
    EXPECT_EQ(fish.y, 2.5f);
    EXPECT_EQ(fish.x, -15.0f);

    const Actor &trunk = riverObjects[1];
    ASSERT_TRUE(trunk.active);
    EXPECT_EQ(trunk.kind, KindTrunk);
    EXPECT_EQ(trunk.y, -6.5f);
    EXPECT_EQ(trunk.frameSet, PicturesTrunk);
    EXPECT_EQ(trunk.frameVariant, 1);
}

TEST_F(SpawnTest, ObstacleKindsAndTheirValues)
{
    struct Case {
        int32_t k, variant;
        int32_t kind;
    };
    const Case cases[] = {
        {0, 0, KindTrunk}, {2, 2, KindTrunk}, {3, 1, KindStone}, {9, 2, KindStone}};
    for (const Case &c : cases) {
        SetUp();
        scriptDraws(
            {QuietDraw, attemptDraw(0), rowDraw(149), kindDraw(c.k), variantDraw(c.variant)});
        spawnRiverObjects();
        const Actor &o = riverObjects[0];
        ASSERT_TRUE(o.active) << c.k;
        EXPECT_EQ(o.kind, c.kind);
        const bool trunk = c.kind == KindTrunk;
        EXPECT_EQ(o.width, trunk ? 4.0f : 1.2f);
        EXPECT_EQ(o.height, trunk ? 0.8f : 1.2f);
        EXPECT_EQ(o.drawWidth, trunk ? 5.2f : 1.6f);
        EXPECT_EQ(o.drawHeight, 1.6f);
        EXPECT_EQ(o.vx, trunk ? -5.0f : -3.0f);
        EXPECT_EQ(o.layer, trunk ? 3 : 2);
        EXPECT_EQ(o.grounded, !trunk);
        EXPECT_EQ(o.frameSet, trunk ? PicturesTrunk : PicturesStone);
        EXPECT_EQ(o.frameVariant, c.variant);
        EXPECT_EQ(o.x, 15.0f);
        EXPECT_EQ(o.y, 7.4f);
        EXPECT_EQ(o.frameCount, 1);
        EXPECT_EQ(o.animSequence, stillSequence);
        EXPECT_EQ(o.animLength, 1);
        EXPECT_EQ(o.stepDuration, 0.0f);
    }
}

TEST_F(SpawnTest, PiranhaSpeedsAndPaddlePace)
{
    for (int32_t k = 0; k < 20; ++k) {
        SetUp();
        scriptDraws({attemptDraw(0), speedDraw(k), rowDraw(0), QuietDraw});
        spawnRiverObjects();
        const Actor &fish = riverObjects[0];
        ASSERT_TRUE(fish.active);
        const std::string speedText = std::to_string(3 + k / 10) + "." + std::to_string(k % 10);
        EXPECT_EQ(fish.vx, decimal(speedText)) << speedText;
        EXPECT_EQ(fish.stepDuration, static_cast<float>(0.6 / static_cast<double>(fish.vx)));
        EXPECT_EQ(fish.y, -7.5f);
        EXPECT_EQ(fish.width, 0.7f);
        EXPECT_EQ(fish.height, 0.3f);
        EXPECT_EQ(fish.drawWidth, 0.9f);
        EXPECT_EQ(fish.drawHeight, 0.6f);
        EXPECT_EQ(fish.layer, 1);
        EXPECT_EQ(fish.frameSet, PicturesPiranha);
        EXPECT_EQ(fish.frameVariant, 0);
        EXPECT_EQ(fish.frameCount, 3);
        EXPECT_EQ(fish.animSequence, piranhaSequence);
        EXPECT_EQ(fish.animLength, 4);
        EXPECT_FALSE(fish.grounded);
        if (k == 0) {
            EXPECT_EQ(fish.stepDuration, 0.2f);
        }
        if (k == 4) { // 0.6 / 3.4 in double, rounded once; a float division gives 0.176470593
            EXPECT_EQ(fish.stepDuration, 0.176470578f);
        }
    }
}

TEST_F(SpawnTest, StartingRowsAreTheDecimalsRoundedOnce)
{
    for (int32_t row = 0; row < 150; ++row) {
        SetUp();
        scriptDraws({attemptDraw(0), speedDraw(0), rowDraw(row), QuietDraw});
        spawnRiverObjects();
        const int32_t tenths = row - 75;
        char text[16];
        std::snprintf(text, sizeof text, "%s%d.%d", tenths < 0 ? "-" : "", std::abs(tenths) / 10,
                      std::abs(tenths) % 10);
        EXPECT_EQ(riverObjects[0].y, decimal(text)) << text;
    }
}

TEST_F(SpawnTest, OverlappingCandidateIsDroppedAfterItsDraws)
{
    putInSlot(3, stoneAt(15.0f, -6.5f));
    scriptDraws({attemptDraw(0), speedDraw(0), rowDraw(75), attemptDraw(0), rowDraw(10),
                 kindDraw(5), variantDraw(0)});
    spawnRiverObjects();
    EXPECT_EQ(scriptedDraws.next, 7u);
    EXPECT_EQ(scriptedDraws.overdraws, 0);
    EXPECT_TRUE(riverObjects[0].active); // the piranha, in the lowest free slot
    EXPECT_EQ(riverObjects[0].kind, KindPiranha);
    for (int slot = 1; slot < RiverObjectSlots; ++slot)
        EXPECT_EQ(riverObjects[slot].active, slot == 3) << slot;
}

TEST_F(SpawnTest, FullPoolDropsButStillDraws)
{
    for (int slot = 0; slot < RiverObjectSlots; ++slot)
        putInSlot(slot, stoneAt(0.0f, static_cast<float>(slot)));
    scriptDraws({attemptDraw(0), speedDraw(0), rowDraw(75), attemptDraw(0), rowDraw(10),
                 kindDraw(5), variantDraw(0)});
    spawnRiverObjects();
    EXPECT_EQ(scriptedDraws.next, 7u);
    EXPECT_EQ(scriptedDraws.overdraws, 0);
    for (int slot = 0; slot < RiverObjectSlots; ++slot)
        EXPECT_EQ(riverObjects[slot].x, 0.0f) << slot;
}

TEST_F(SpawnTest, LowestFreeSlotIsTaken)
{
    putInSlot(0, stoneAt(0.0f, 0.0f));
    putInSlot(2, stoneAt(0.0f, 3.0f));
    scriptDraws({attemptDraw(0), speedDraw(0), rowDraw(75), attemptDraw(0), rowDraw(10),
                 kindDraw(5), variantDraw(0)});
    spawnRiverObjects();
    EXPECT_EQ(riverObjects[1].kind, KindPiranha);
    EXPECT_EQ(riverObjects[3].kind, KindStone);
    EXPECT_EQ(riverObjects[3].x, 15.0f);
}

TEST_F(SpawnTest, OneDrawTooManyIsNoticed)
{
    // A tick that makes both objects takes seven draws: with six scripted, the seventh is an
    // overdraw, and with eight one is left over.
    std::vector<int32_t> draws = {attemptDraw(0), speedDraw(0), rowDraw(75),   attemptDraw(0),
                                  rowDraw(10),    kindDraw(5),  variantDraw(0)};
    scriptDraws(std::vector<int32_t>(draws.begin(), draws.end() - 1));
    simulationTick();
    EXPECT_EQ(scriptedDraws.overdraws, 1);
    SetUp();
    draws.push_back(QuietDraw);
    scriptDraws(draws);
    simulationTick();
    EXPECT_EQ(scriptedDraws.next, 7u);
}
