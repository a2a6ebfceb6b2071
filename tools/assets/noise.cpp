// The generator's own seeded randomness, so that the same build always makes the same bytes.
#include "assets/assets.h"

uint32_t nextBits(Random &random)
{
    // xorshift32: tiny, fast and identical on every platform.
    uint32_t x = random.state;
    // xorshift32 needs a nonzero state: from 0, every shift and xor gives 0 again, so the sequence
    // would stay at 0.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    random.state = x;
    return x;
}

// Only the top 24 bits are kept, because a float holds 24 bits exactly; scaled by 2^-24 they give
// [0, 1), so all bits set gives 16777215/16777216, just under 1.
float nextUnit(Random &random) { return (nextBits(random) >> 8) * (1.0f / 16777216.0f); }

float hashUnit(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return (h >> 8) * (1.0f / 16777216.0f);
}

// C++ % keeps the dividend's sign, so adding period and taking % again folds negatives in: v = -1,
// period = 7 gives -1, then 6, then 6. Period must not be 0.
static int32_t wrapCell(int32_t v, int32_t period) { return ((v % period) + period) % period; }

float stretchedNoise(float x, float y, int32_t periodX, int32_t periodY, uint32_t seed)
{
    float fx = std::floor(x), fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    float tx = smoothStep(0.0f, 1.0f, x - fx), ty = smoothStep(0.0f, 1.0f, y - fy);
    // Both corners are wrapped, so the lattice repeats every period cells and the tile's edges
    // meet.
    int32_t x0 = wrapCell(ix, periodX), x1 = wrapCell(ix + 1, periodX);
    int32_t y0 = wrapCell(iy, periodY), y1 = wrapCell(iy + 1, periodY);
    float a = hashUnit(x0, y0, seed), b = hashUnit(x1, y0, seed);
    float c = hashUnit(x0, y1, seed), d = hashUnit(x1, y1, seed);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float periodicNoise(float x, float y, int32_t period, uint32_t seed)
{
    return stretchedNoise(x, y, period, period, seed);
}

float fractalNoise(float x, float y, int32_t period, int octaves, uint32_t seed)
{
    float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        // Each octave doubles frequency and period, so it still tiles over the same area. Its seed
        // moves by 101, so its lattice differs.
        sum += amplitude * periodicNoise(x, y, period, seed + octave * 101u);
        weight += amplitude;
        x *= 2.0f;
        y *= 2.0f;
        period *= 2;
        amplitude *= 0.5f;
    }
    // Dividing by the summed amplitudes keeps the mix in the lattice's 0..1 range: three octaves
    // weigh 1 + 0.5 + 0.25 = 1.75. Octaves must be at least 1, or this is 0/0.
    return sum / weight;
}
