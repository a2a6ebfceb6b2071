// The game's one random generator and the spawner that sends piranhas and obstacles into the
// river at a rate that grows with the seconds played.
#include "game/game.h"
#include "render/render.h"

// The spawn formulas keep the double constants they were tuned with; every result is rounded
// to single precision where it is stored, and the thresholds of the chances follow from that.
constexpr int32_t SpawnDrawRange = 10000;
constexpr double SpawnDrawScale = 0.0001;
constexpr double PiranhaBaseChance = 0.012;      // per tick at 0 seconds played
constexpr double PiranhaChancePerSecond = 0.000144;
constexpr float PiranhaChanceCap = 0.04f;        // reached at 195 seconds played
constexpr double ObstacleBaseChance = 0.015;     // per tick at 0 seconds played
constexpr double ObstacleChancePerSecond = 0.000096;
constexpr double PiranhaBaseSpeed = 3.0;         // world units per second
constexpr double PiranhaSpeedStep = 0.1;
constexpr int32_t PiranhaSpeedSteps = 20;
constexpr double PiranhaStrokeUnits = 0.6;       // distance swum per animation step
constexpr double RowHeight = 0.1;                // world units between starting rows
constexpr int32_t StartRows = 150;
constexpr int32_t MiddleRow = 75;
constexpr int32_t ObstacleKinds = 10;
constexpr int32_t LastTrunkKind = 2;             // 3 of 10 obstacles are trunks
constexpr int32_t PictureVariants = 3;
constexpr float PiranhaEntryX = -15.0f;
constexpr float ObstacleEntryX = 15.0f;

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

static Actor makePiranha()
{
    Actor candidate;
    clearActor(candidate);
    const float speed =
        static_cast<float>(PiranhaBaseSpeed + PiranhaSpeedStep * randomBelow(PiranhaSpeedSteps));
    candidate.y = drawStartY();
    candidate.width = 0.7f;
    candidate.height = 0.3f;
    candidate.x = PiranhaEntryX;
    candidate.layer = 1;
    candidate.drawWidth = 0.9f;
    candidate.drawHeight = 0.6f;
    candidate.vx = speed;
    candidate.kind = KindPiranha;
    candidate.active = true;
    candidate.grounded = false;
    candidate.frameSet = piranhaFrames;
    candidate.frameCount = 3;
    candidate.animStep = 0;
    candidate.stepDuration = static_cast<float>(PiranhaStrokeUnits / speed); // faster fish paddle faster
    candidate.stepTimer = 0.0f;
    candidate.animSequence = piranhaSequence;
    candidate.animLength = 4;
    return candidate;
}

static void shapeTrunk(Actor &candidate, int32_t variant)
{
    candidate.width = 4.0f;
    candidate.height = 0.8f;
    candidate.drawWidth = 5.2f;
    candidate.drawHeight = 1.6f;
    candidate.vx = -5.0f;
    candidate.layer = 3;
    candidate.kind = KindTrunk;
    candidate.grounded = false;
    candidate.frameSet = trunkFrames + variant;
}

static void shapeStone(Actor &candidate, int32_t variant)
{
    candidate.width = 1.2f;
    candidate.height = 1.2f;
    candidate.drawWidth = 1.6f;
    candidate.drawHeight = 1.6f;
    candidate.vx = -3.0f;
    candidate.layer = 2;
    candidate.kind = KindStone;
    candidate.grounded = true; // held by the river bed from birth
    candidate.frameSet = stoneFrames + variant;
}

static Actor makeObstacle()
{
    Actor candidate;
    clearActor(candidate);
    candidate.y = drawStartY();
    const int32_t kind = randomBelow(ObstacleKinds);
    const int32_t variant = randomBelow(PictureVariants);
    if (kind <= LastTrunkKind)
        shapeTrunk(candidate, variant);
    else
        shapeStone(candidate, variant);
    candidate.x = ObstacleEntryX;
    candidate.active = true;
    candidate.frameCount = 1;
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
