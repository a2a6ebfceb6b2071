// The game's one random generator and the spawner that sends piranhas and obstacles into the
// river at a rate that grows with the seconds played.
#include <cmath>

#include "game/game_local.h"

// The spawn formulas keep the double constants they were tuned with; every result is rounded
// to single precision where it is stored, and the thresholds of the chances follow from that.
constexpr int32_t SpawnDrawRange = 10000;
constexpr double SpawnDrawScale = 0.0001;
constexpr double RowHeight = 0.1; // world units between starting rows
constexpr int32_t StartRows = 150;
constexpr int32_t MiddleRow = 75;

RandomSource randomSource = nextRandom;

void seedRandomGenerator(uint32_t seed) { world.run.randomState = seed; }

// A linear congruential generator with the classic 15-bit output.
int32_t nextRandom()
{
    uint32_t &state = world.run.randomState;
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & RandomMax);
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

static float streamChance(const SpawnStream &stream)
{
    float chance =
        static_cast<float>(stream.baseChance + stream.chancePerSecond * world.game.secondsPlayed);
    if (chance > stream.chanceCap)
        chance = stream.chanceCap;
    return chance;
}

static float drawStartY()
{
    return static_cast<float>(RowHeight * (randomBelow(StartRows) - MiddleRow));
}

// The double nearest the decimal a kind's float was written as (0.6f gives 0.6, not the
// float's own 0.60000002384...): the speeds and strokes were tuned in double arithmetic on the
// written values, and the table keeps them in float without moving any result. The decimal is
// the one with the fewest places that reads back as the same float; the division by an exact
// power of ten rounds once, as reading the decimal would, the same on every machine.
static double asWritten(float value)
{
    constexpr int MostPlaces = 12; // a float's shortest decimal never needs more below 1e5
    double scale = 1.0;
    for (int places = 0; places <= MostPlaces; ++places, scale *= 10.0) {
        const double written = std::nearbyint(static_cast<double>(value) * scale) / scale;
        if (static_cast<float>(written) == value)
            return written;
    }
    return value;
}

// A speed from the kind's range; a kind with a single speed draws nothing.
static float drawSpeed(const ActorKindInfo &info)
{
    if (info.speedSteps <= 1)
        return info.baseSpeed;
    return static_cast<float>(asWritten(info.baseSpeed) +
                              asWritten(info.speedStep) * randomBelow(info.speedSteps));
}

// Time per animation step: the stroke's length at the speed it travels, to the left as to the
// right. Faster fish paddle faster.
static float strokeSeconds(const ActorKindInfo &info, float speed)
{
    return static_cast<float>(asWritten(info.strokeUnits) / std::fabs(speed));
}

// Which of the kind's pictures it shows; a kind with one picture draws nothing.
static int32_t drawVariant(const ActorKindInfo &info)
{
    return info.variants > 1 ? randomBelow(info.variants) : 0;
}

static int32_t streamShares(int32_t stream)
{
    int32_t shares = 0;
    for (int32_t k = 0; k < kindTable.count; ++k)
        if (kindTable.rows[k].spawnStream == stream)
            shares += kindTable.rows[k].spawnShare;
    return shares;
}

// The kind whose share holds the draw, the kinds taken in the table's order.
static ActorKind kindOfShare(int32_t stream, int32_t draw)
{
    ActorKind last = static_cast<ActorKind>(0); // replaced below: every stream has a kind
    for (int32_t k = 0; k < kindTable.count; ++k) {
        if (kindTable.rows[k].spawnStream != stream)
            continue;
        last = static_cast<ActorKind>(k);
        draw -= kindTable.rows[k].spawnShare;
        if (draw < 0)
            break;
    }
    return last;
}

// A stream that draws no kind sends its first one.
static ActorKind firstKindOf(int32_t stream) { return kindOfShare(stream, 0); }

// What a candidate's draws gave, until they all are in.
struct CandidateDraws {
    ActorKind kind;
    float y;
    int32_t variant;
    float speed;
};

static Actor candidateOf(const CandidateDraws &drawn)
{
    const ActorKindInfo &info = kindInfo(drawn.kind);
    Actor candidate = actorOfKind(drawn.kind);
    candidate.y = drawn.y;
    candidate.frameVariant = drawn.variant;
    candidate.vx = drawn.speed;
    if (info.strokeUnits > 0.0f && drawn.speed != 0.0f) // standing still, it makes no strokes
        candidate.stepDuration = strokeSeconds(info, drawn.speed);
    return candidate;
}

static Actor makeCandidate(int32_t stream)
{
    CandidateDraws drawn{firstKindOf(stream), 0.0f, 0, 0.0f};
    drawn.speed = kindInfo(drawn.kind).baseSpeed;
    for (SpawnDraw step : spawnStreams[stream].draws) {
        switch (step) {
        case SpawnDrawRow: drawn.y = drawStartY(); break;
        case SpawnDrawKind:
            drawn.kind = kindOfShare(stream, randomBelow(streamShares(stream)));
            break;
        case SpawnDrawVariant: drawn.variant = drawVariant(kindInfo(drawn.kind)); break;
        case SpawnDrawSpeed: drawn.speed = drawSpeed(kindInfo(drawn.kind)); break;
        case SpawnDrawEnd: return candidateOf(drawn);
        }
    }
    return candidateOf(drawn);
}

void placeRiverObject(const Actor &candidate)
{
    for (const Actor &slot : world.run.riverObjects)
        if (slot.active && boxContact(candidate, slot).hit)
            return; // no second try in this tick
    for (Actor &slot : world.run.riverObjects) {
        if (!slot.active) {
            slot = candidate;
            return;
        }
    }
}

// Independent attempts every tick; a candidate that is dropped has used its draws all the
// same, so the sequence of draws depends only on what was attempted.
void spawnRiverObjects()
{
    for (int32_t stream = 0; stream < SpawnStreamCount; ++stream)
        if (attemptSucceeds(streamChance(spawnStreams[stream])))
            placeRiverObject(makeCandidate(stream));
}
