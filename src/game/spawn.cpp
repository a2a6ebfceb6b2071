// Stand-in random generator until the spawner lands.
#include "game/game.h"

static uint32_t randomState = 1;

static int32_t builtInRandom() { return nextRandom(); }

RandomSource randomSource = builtInRandom;

void seedRandomGenerator(uint32_t seed) { randomState = seed; }

int32_t nextRandom()
{
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & RandomMax);
}
