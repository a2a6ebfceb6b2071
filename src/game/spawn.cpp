// The game's one random generator and the spawner that sends piranhas and obstacles into the
// river at a rate that grows with the seconds played.
#include "game/game.h"

// The spawn formulas keep the double constants they were tuned with; every result is rounded
// to single precision where it is stored, and the thresholds of the chances follow from that.
constexpr int32_t SpawnDrawRange = 10000;
constexpr double SpawnDrawScale = 0.0001;
constexpr double PiranhaBaseChance = 0.012; // per tick at 0 seconds played
constexpr double PiranhaChancePerSecond = 0.000144;
constexpr float PiranhaChanceCap = 0.04f;    // reached at 195 seconds played
constexpr double ObstacleBaseChance = 0.015; // per tick at 0 seconds played
constexpr double ObstacleChancePerSecond = 0.000096;
constexpr double RowHeight = 0.1; // world units between starting rows
constexpr int32_t StartRows = 150;
constexpr int32_t MiddleRow = 75;
constexpr int32_t ObstacleKinds = 10;
constexpr int32_t LastTrunkKind = 2; // 3 of 10 obstacles are trunks

static uint32_t randomState = 1;

RandomSource randomSource = nextRandom;

void seedRandomGenerator(uint32_t seed) { randomState = seed; }

// A linear congruential generator with the classic 15-bit output.
int32_t nextRandom()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & RandomMax);
}

// Draws whose bucket would be short are thrown away, so every result is equally likely. A
// range the generator cannot cover yields 0 without drawing rather than dividing by zero.
int32_t randomBelow(int32_t n)
{
    if (n < 1 || n > RandomMax)
        return 0;
    const int32_t bucket = RandomMax / n;
    int32_t r;
    do {
        r = randomSource() / bucket;
    } while (r >= n);
    return r;
}

static bool attemptSucceeds(float chance)
{
    const int32_t draw = randomBelow(SpawnDrawRange);
    return chance > draw * SpawnDrawScale;
}

static float piranhaChance()
{
    float chance = static_cast<float>(PiranhaBaseChance + PiranhaChancePerSecond * secondsPlayed);
    if (chance > PiranhaChanceCap)
        chance = PiranhaChanceCap;
    return chance;
}

static float obstacleChance()
{
    return static_cast<float>(ObstacleBaseChance + ObstacleChancePerSecond * secondsPlayed);
}

static float drawStartY()
{
    return static_cast<float>(RowHeight * (randomBelow(StartRows) - MiddleRow));
}

// A speed from the kind's range; a kind with a single speed draws nothing.
static float drawSpeed(const ActorKindInfo &info)
{
    if (info.speedSteps <= 1)
        return static_cast<float>(info.baseSpeed);
    return static_cast<float>(info.baseSpeed + info.speedStep * randomBelow(info.speedSteps));
}

// Which of the kind's pictures it shows; a kind with one picture draws nothing.
static int32_t drawVariant(const ActorKindInfo &info)
{
    return info.variants > 1 ? randomBelow(info.variants) : 0;
}

static Actor makePiranha()
{
    const ActorKindInfo &info = actorKinds[KindPiranha];
    Actor candidate = actorOfKind(KindPiranha);
    const float speed = drawSpeed(info);
    candidate.y = drawStartY();
    candidate.vx = speed;
    candidate.stepDuration =
        static_cast<float>(info.strokeUnits / speed); // faster fish paddle faster
    return candidate;
}

static Actor makeObstacle()
{
    const float y = drawStartY();
    const ActorKind kind = randomBelow(ObstacleKinds) <= LastTrunkKind ? KindTrunk : KindStone;
    Actor candidate = actorOfKind(kind);
    candidate.y = y;
    candidate.frameVariant = drawVariant(actorKinds[kind]);
    candidate.vx = drawSpeed(actorKinds[kind]);
    return candidate;
}

void placeRiverObject(const Actor &candidate)
{
    for (const Actor &slot : riverObjects)
        if (slot.active && boxContact(candidate, slot).hit)
            return; // no second try in this tick
    for (Actor &slot : riverObjects) {
        if (!slot.active) {
            slot = candidate;
            return;
        }
    }
}

// Two independent attempts every tick; a candidate that is dropped has used its draws all the
// same, so the sequence of draws depends only on what was attempted.
void spawnRiverObjects()
{
    if (attemptSucceeds(piranhaChance()))
        placeRiverObject(makePiranha());
    if (attemptSucceeds(obstacleChance()))
        placeRiverObject(makeObstacle());
}
