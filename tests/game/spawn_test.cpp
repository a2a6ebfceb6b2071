// The generator, randomBelow, the spawn chances with their rounding, the order of the draws and
// the placing of candidates.
#include "game/game_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using SpawnTest = GameTest;

// The generator value that makes randomBelow(n) return r on the first draw.
constexpr int32_t valueFor(int32_t r, int32_t n) { return r * (RandomMax / n); }

// An attempt draws randomBelow(AttemptRange) and spawns while the chance exceeds draw x 0.0001.
constexpr int32_t AttemptRange = 10000;
// A row r becomes y = (r - MiddleRow) / 10: row 0 gives -7.5, row 75 gives 0 and row 149 gives
// 7.4.
constexpr int32_t StartRows = 150;
constexpr int32_t MiddleRow = 75;
// Turns a wanted attempt or row result into the generator value that yields it.
constexpr int32_t attemptDraw(int32_t r) { return valueFor(r, AttemptRange); }
constexpr int32_t rowDraw(int32_t r) { return valueFor(r, StartRows); }

const ActorKindInfo &piranhaRow() { return actorKinds[KindPiranha]; }
int32_t speedDraw(int32_t k) { return valueFor(k, piranhaRow().speedSteps); }
int32_t variantDraw(ActorKind kind, int32_t v) { return valueFor(v, actorKinds[kind].variants); }

// The obstacle stream's kind draw: its kinds' shares, in the table's order.
int32_t obstacleShares()
{
    // The kind draw is randomBelow of this total, so each obstacle kind owns a run of consecutive
    // shares.
    int32_t shares = 0;
    for (const ActorKindInfo &row : actorKinds)
        if (row.spawnStream == StreamObstacles)
            shares += row.spawnShare;
    return shares;
}

int32_t firstShareOf(ActorKind kind)
{
    // Sums the shares of earlier kinds in the same stream: if those shares are 3 and 2, the kind
    // owns shares from 5 up to 5 + its share - 1.
    int32_t first = 0;
    for (int32_t k = 0; k < kind; ++k)
        if (actorKinds[k].spawnStream == actorKinds[kind].spawnStream)
            first += actorKinds[k].spawnShare;
    return first;
}

int32_t kindDraw(int32_t share) { return valueFor(share, obstacleShares()); }

// The double nearest the decimal a table's float was written as (six significant digits at
// most, which a float always holds): the spawner's arithmetic runs on those.
double written(float value)
{
    char text[32];
    // "%.6g" prints the float's shortest six-digit decimal, and stod reads it back as a double: a
    // float stored as 0.100000001... prints as "0.1" and yields the double 0.1.
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    return std::stod(text);
}

// Yields the float nearest the decimal text, as a spawned position must equal.
static float decimal(const std::string &text) { return std::stof(text); }

TEST(RandomBelow, ThrowsAwayTheShortBucket)
{
    // n, the scripted generator values, randomBelow's expected result and how many values it must
    // take.
    struct Case {
        int32_t n;
        std::vector<int32_t> values;
        int32_t expected;
        size_t draws;
    };
    // The cases imply buckets three values wide for n 10000: 29999 gives 9999, while 30000 and
    // above fall in the short bucket and are redrawn, so 7 then gives 2. An n of zero or less, or
    // one above the generator's range, returns 0 without drawing.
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
        // Each case gets a fresh script, and the overdraw count shows whether it asked for more
        // values than scripted.
        scriptDraws(c.values);
        randomSource = scriptedRandom;
        EXPECT_EQ(randomBelow(c.n), c.expected) << "n " << c.n;
        EXPECT_EQ(drawsTaken(), c.draws) << "n " << c.n;
        EXPECT_EQ(scriptedDraws.overdraws, 0) << "n " << c.n;
    }
    // Restores the real generator for the tests that follow.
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
    // A second seed's 200000 values must stay in 0..RandomMax and come within ten of both ends.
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
    // Reseeding must replay the first ten values exactly.
    seedRandomGenerator(20261217);
    for (int32_t value : sequence)
        EXPECT_EQ(nextRandom(), value);
}

// One attempt at a number of seconds played, with the highest draw that spawns or the one
// just above it.
struct ChanceCase {
    SpawnStreamId stream;
    uint32_t seconds;
    // True picks the draw one past the highest spawning draw, which must not spawn.
    bool above;
};

// The highest attempt draw that spawns: the chance is rounded to single precision, capped, and
// compared with r x 0.0001 in double.
int32_t lastSpawningDraw(const ChanceCase &c)
{
    const SpawnStream &stream = spawnStreams[c.stream];
    // Rounded to float before the cap is applied.
    float chance = static_cast<float>(stream.baseChance + stream.chancePerSecond * c.seconds);
    if (chance > stream.chanceCap)
        chance = stream.chanceCap;
    int32_t r = -1;
    // r ends as the largest draw whose chance exceeds r x 0.0001, or -1 if none does: a chance of
    // 0.00305 stops at 30, since 31 x 0.0001 is 0.0031. The walk stops at 9999 once the chance
    // reaches 1.
    while (r + 1 < AttemptRange && chance > (r + 1) * 0.0001)
        ++r;
    return r;
}

struct ChanceThresholds : SpawnTest, ::testing::WithParamInterface<ChanceCase> {};

TEST_P(ChanceThresholds, SpawnUpToTheRoundedChance)
{
    const ChanceCase c = GetParam();
    const int32_t r = lastSpawningDraw(c) + (c.above ? 1 : 0);
    // Keeps "above" from stepping past 9999, which is why the saturated 200000 s case has no above
    // variant.
    ASSERT_GE(r, 0);
    ASSERT_LT(r, AttemptRange);
    world.game.secondsPlayed = c.seconds;
    // The piranha attempt is the tick's first draw; for obstacles a QuietDraw spends that attempt
    // without a spawn, so the second value is the obstacle attempt.
    if (c.stream == StreamPiranhas)
        scriptDraws({attemptDraw(r)});
    else
        scriptDraws({QuietDraw, attemptDraw(r)});
    spawnRiverObjects();
    const Actor &slot = world.run.riverObjects[0];
    // Counts only when slot 0 holds a kind from the stream under test, not the other stream's
    // object.
    const bool made = slot.active && actorKinds[slot.kind].spawnStream == c.stream;
    EXPECT_EQ(made, !c.above) << "r " << r;
}

// From the start, round the piranhas' cap, and long into a game, where an obstacle is tried at
// every attempt.
INSTANTIATE_TEST_SUITE_P(
    Spawn, ChanceThresholds,
    ::testing::Values(ChanceCase{StreamPiranhas, 0, false}, ChanceCase{StreamPiranhas, 0, true},
                      ChanceCase{StreamPiranhas, 194, false}, ChanceCase{StreamPiranhas, 194, true},
                      ChanceCase{StreamPiranhas, 195, false}, ChanceCase{StreamPiranhas, 195, true},
                      ChanceCase{StreamPiranhas, 1000, false},
                      ChanceCase{StreamPiranhas, 1000, true}, ChanceCase{StreamObstacles, 0, false},
                      ChanceCase{StreamObstacles, 0, true},
                      ChanceCase{StreamObstacles, 1000, false},
                      ChanceCase{StreamObstacles, 1000, true},
                      ChanceCase{StreamObstacles, 200000, false}),
    [](const ::testing::TestParamInfo<ChanceCase> &info) {
        // Builds names such as piranhasAt194sAboveThreshold.
        return std::string(info.param.stream == StreamPiranhas ? "piranhas" : "obstacles") + "At" +
               std::to_string(info.param.seconds) + "s" +
               (info.param.above ? "AboveThreshold" : "AtThreshold");
    });

TEST_F(SpawnTest, DrawOrderOfOneTick)
{
    const int32_t speedStep = 5;
    // Piranha: attempt, speed step, row; then obstacle: attempt, row, kind, variant — seven values
    // in that order.
    scriptDraws({attemptDraw(0), speedDraw(speedStep), rowDraw(100), attemptDraw(0), rowDraw(10),
                 kindDraw(firstShareOf(KindTrunk)), variantDraw(KindTrunk, 1)});
    spawnRiverObjects();
    EXPECT_EQ(scriptedDraws.next, 7u);
    EXPECT_EQ(scriptedDraws.overdraws, 0);

    const Actor &fish = world.run.riverObjects[0];
    ASSERT_TRUE(fish.active);
    EXPECT_EQ(fish.kind, KindPiranha);
    // The base plus steps is worked in double from the written decimals, and rounded to float
    // once.
    EXPECT_EQ(fish.vx, static_cast<float>(written(piranhaRow().baseSpeed) +
                                          written(piranhaRow().speedStep) * speedStep));
    // Row 100 is 25 tenths above the middle row; for the trunk, row 10 is 65 below.
    EXPECT_EQ(fish.y, 2.5f);
    EXPECT_EQ(fish.x, piranhaRow().entryX);

    const Actor &trunk = world.run.riverObjects[1];
    ASSERT_TRUE(trunk.active);
    EXPECT_EQ(trunk.kind, KindTrunk);
    EXPECT_EQ(trunk.y, -6.5f);
    EXPECT_EQ(trunk.frameSet, actorKinds[KindTrunk].pictures);
    EXPECT_EQ(trunk.frameVariant, 1);
}

// What a spawned actor takes from its kind's row as it stands.
void expectTheRowsValues(const Actor &actor, const ActorKindInfo &info)
{
    EXPECT_EQ(actor.width, info.width);
    EXPECT_EQ(actor.height, info.height);
    EXPECT_EQ(actor.drawWidth, info.drawWidth);
    EXPECT_EQ(actor.drawHeight, info.drawHeight);
    EXPECT_EQ(actor.x, info.entryX);
    EXPECT_EQ(actor.layer, info.layer);
    EXPECT_EQ(actor.grounded, info.grounded);
    EXPECT_EQ(actor.frameSet, info.pictures);
    EXPECT_EQ(actor.frameCount, info.frameCount);
    EXPECT_EQ(actor.animSequence, info.animSequence);
    EXPECT_EQ(actor.animLength, info.animLength);
}

// An obstacle kind's first or last share of the kind draw, with its first or last picture.
struct ObstacleCase {
    ActorKind kind;
    bool lastShare;
    bool lastVariant;
};

struct ObstacleKinds : SpawnTest, ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(ObstacleKinds, TakeTheValuesOfTheirRow)
{
    const ObstacleCase c = GetParam();
    const ActorKindInfo &info = actorKinds[c.kind];
    // Picks the first or the last of the kind's shares in the kind draw, and its first or last
    // picture variant.
    const int32_t share = firstShareOf(c.kind) + (c.lastShare ? info.spawnShare - 1 : 0);
    const int32_t variant = c.lastVariant ? info.variants - 1 : 0;
    // QuietDraw skips the piranha; row 149 places the obstacle at 7.4.
    scriptDraws({QuietDraw, attemptDraw(0), rowDraw(StartRows - 1), kindDraw(share),
                 variantDraw(c.kind, variant)});
    spawnRiverObjects();
    EXPECT_EQ(drawsTaken(), 5u);
    const Actor &o = world.run.riverObjects[0];
    ASSERT_TRUE(o.active);
    EXPECT_EQ(o.kind, c.kind);
    expectTheRowsValues(o, info);
    EXPECT_EQ(o.vx, info.baseSpeed);
    EXPECT_EQ(o.frameVariant, variant);
    EXPECT_EQ(o.y, 7.4f);
    // Obstacles get no paddle pace.
    EXPECT_EQ(o.stepDuration, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Spawn, ObstacleKinds,
                         ::testing::Values(ObstacleCase{KindTrunk, false, false},
                                           ObstacleCase{KindTrunk, true, true},
                                           ObstacleCase{KindStone, false, true},
                                           ObstacleCase{KindStone, true, true}),
                         [](const ::testing::TestParamInfo<ObstacleCase> &info) {
                             return std::string(actorKinds[info.param.kind].name) +
                                    (info.param.lastShare ? "LastShare" : "FirstShare") +
                                    (info.param.lastVariant ? "LastPicture" : "FirstPicture");
                         });

struct PiranhaSpeeds : SpawnTest, ::testing::WithParamInterface<int32_t> {};

// Each speed is the decimal base plus steps, rounded once; the paddle pace is the stroke over
// that speed in double, rounded once (a float division would differ for some speeds).
TEST_P(PiranhaSpeeds, SpeedAndPaddlePaceFromTheRow)
{
    const int32_t k = GetParam();
    const ActorKindInfo &info = piranhaRow();
    // The trailing QuietDraw keeps the obstacle attempt from spawning.
    scriptDraws({attemptDraw(0), speedDraw(k), rowDraw(0), QuietDraw});
    spawnRiverObjects();
    const Actor &fish = world.run.riverObjects[0];
    ASSERT_TRUE(fish.active);
    const double speed = written(info.baseSpeed) + written(info.speedStep) * k;
    EXPECT_EQ(fish.vx, static_cast<float>(speed));
    // The stroke over the speed, divided in double and then rounded to float.
    EXPECT_EQ(fish.stepDuration, static_cast<float>(written(info.strokeUnits) / fish.vx));
    EXPECT_EQ(fish.y, -7.5f);
    EXPECT_EQ(fish.frameVariant, 0);
    expectTheRowsValues(fish, info);
}

// Covers every speed step; the range excludes speedSteps itself.
INSTANTIATE_TEST_SUITE_P(Spawn, PiranhaSpeeds, ::testing::Range(0, piranhaRow().speedSteps),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return "step" + std::to_string(info.param);
                         });

struct StartingRows : SpawnTest, ::testing::WithParamInterface<int32_t> {};

TEST_P(StartingRows, AreTheDecimalsRoundedOnce)
{
    const int32_t row = GetParam();
    scriptDraws({attemptDraw(0), speedDraw(0), rowDraw(row), QuietDraw});
    spawnRiverObjects();
    // Row 3 gives -72 tenths and the text "-7.2"; row 80 gives "0.5". The sign is written
    // separately, so -0.1 is not lost when the whole part is zero.
    const int32_t tenths = row - MiddleRow;
    char text[16];
    std::snprintf(text, sizeof text, "%s%d.%d", tenths < 0 ? "-" : "", std::abs(tenths) / 10,
                  std::abs(tenths) % 10);
    EXPECT_EQ(world.run.riverObjects[0].y, decimal(text)) << text;
}

INSTANTIATE_TEST_SUITE_P(Spawn, StartingRows, ::testing::Range(0, StartRows),
                         [](const ::testing::TestParamInfo<int32_t> &info) {
                             return "row" + std::to_string(info.param);
                         });

TEST_F(SpawnTest, OverlappingCandidateIsDroppedAfterItsDraws)
{
    // The candidate stone from row 10 enters at y -6.5 and the stone's entry x of 15, right on
    // this stone.
    putInSlot(3, stoneAt(15.0f, -6.5f));
    scriptDraws({attemptDraw(0), speedDraw(0), rowDraw(MiddleRow), attemptDraw(0), rowDraw(10),
                 kindDraw(firstShareOf(KindStone)), variantDraw(KindStone, 0)});
    spawnRiverObjects();
    // The dropped candidate still takes its kind and variant draws, so later ticks see the same
    // sequence.
    EXPECT_EQ(scriptedDraws.next, 7u);
    EXPECT_EQ(scriptedDraws.overdraws, 0);
    EXPECT_TRUE(world.run.riverObjects[0].active); // the piranha, in the lowest free slot
    EXPECT_EQ(world.run.riverObjects[0].kind, KindPiranha);
    // Only the pre-placed stone remains beyond slot 0, so the overlapping candidate was not
    // stored.
    for (int slot = 1; slot < RiverObjectSlots; ++slot)
        EXPECT_EQ(world.run.riverObjects[slot].active, slot == 3) << slot;
}

TEST_F(SpawnTest, FullPoolDropsButStillDraws)
{
    // Fills every slot, so both candidates find no room.
    for (int slot = 0; slot < RiverObjectSlots; ++slot)
        putInSlot(slot, stoneAt(0.0f, static_cast<float>(slot)));
    scriptDraws({attemptDraw(0), speedDraw(0), rowDraw(MiddleRow), attemptDraw(0), rowDraw(10),
                 kindDraw(firstShareOf(KindStone)), variantDraw(KindStone, 0)});
    spawnRiverObjects();
    EXPECT_EQ(scriptedDraws.next, 7u);
    EXPECT_EQ(scriptedDraws.overdraws, 0);
    // Every stone keeps x 0, showing no slot was overwritten, although all seven values were still
    // taken.
    for (int slot = 0; slot < RiverObjectSlots; ++slot)
        EXPECT_EQ(world.run.riverObjects[slot].x, 0.0f) << slot;
}

TEST_F(SpawnTest, LowestFreeSlotIsTaken)
{
    // Slots 0 and 2 are taken, so the piranha gets slot 1 and the stone slot 3, at its entry x of
    // 15.
    putInSlot(0, stoneAt(0.0f, 0.0f));
    putInSlot(2, stoneAt(0.0f, 3.0f));
    scriptDraws({attemptDraw(0), speedDraw(0), rowDraw(MiddleRow), attemptDraw(0), rowDraw(10),
                 kindDraw(firstShareOf(KindStone)), variantDraw(KindStone, 0)});
    spawnRiverObjects();
    EXPECT_EQ(world.run.riverObjects[1].kind, KindPiranha);
    EXPECT_EQ(world.run.riverObjects[3].kind, KindStone);
    EXPECT_EQ(world.run.riverObjects[3].x, 15.0f);
}

// A tick that makes both objects takes seven draws.
std::vector<int32_t> drawsOfBothObjects()
{
    return {attemptDraw(0),           speedDraw(0), rowDraw(MiddleRow),
            attemptDraw(0),           rowDraw(10),  kindDraw(firstShareOf(KindStone)),
            variantDraw(KindStone, 0)};
}

TEST_F(SpawnTest, OneDrawTooFewIsNoticedAsAnOverdraw)
{
    // A whole tick under this script needs one more value than remains, and that shortfall is
    // counted once.
    std::vector<int32_t> draws = drawsOfBothObjects();
    draws.pop_back();
    scriptDraws(draws);
    simulationTick();
    EXPECT_EQ(scriptedDraws.overdraws, 1);
}

TEST_F(SpawnTest, OneDrawTooManyIsLeftOver)
{
    std::vector<int32_t> draws = drawsOfBothObjects();
    draws.push_back(QuietDraw);
    scriptDraws(draws);
    simulationTick();
    // Even a whole tick takes exactly seven values with this script, so the extra one is left
    // unused.
    EXPECT_EQ(scriptedDraws.next, 7u);
}
