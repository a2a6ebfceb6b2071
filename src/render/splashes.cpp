// Splashes that show what happened: a ring and drops where a dive starts and where it surfaces,
// bubbles while under, a burst where a piranha is eaten and a puff where the crocodile is hit.
// The frame's update makes them alone, from what changed between the worlds it is shown; they
// live in the drawing's own pool, never in the world, and age with the water, so that they stop
// with the game. Drawing them reads the pool only.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "render/render_local.h"

constexpr float BubbleEverySeconds = 0.15f;
constexpr float DropsSlowing = 4.0f;      // per second: drops and bits lose speed as they fly
constexpr float RiverDrift = -1.5f;       // world units per second: the surface carries them left
constexpr float PlayerShiftX = 0.5f;      // the crocodile's picture sits left of its position
constexpr float DiveSplashOffsetX = 2.0f; // world units ahead of the picture's middle: its head
constexpr int CircleSegments = 16;
constexpr double FullTurn = 6.283185307179586;

// What each kind of particle looks like and how long it lives.
struct SplashLook {
    float lifeSeconds;
    float startSize; // world units: a ring's radius, a drop's half-width
    float endSize;
    Colour colour;
    float opacity; // at birth; it fades to nothing over the life
    bool ring;     // an outline, else a filled disc
    bool underWater;
};
static const SplashLook splashLooks[SplashKindCount] = {
    {0.7f, 0.7f, 2.6f, {0.85f, 0.95f, 1.0f}, 0.9f, true, false},    // SplashRing
    {0.6f, 0.12f, 0.05f, {0.9f, 0.97f, 1.0f}, 0.9f, false, false},  // SplashDrop
    {0.8f, 0.06f, 0.16f, {0.75f, 0.9f, 1.0f}, 0.7f, true, true},    // SplashBubble
    {0.5f, 0.11f, 0.04f, {1.0f, 0.55f, 0.25f}, 1.0f, false, false}, // SplashBit
    {0.6f, 0.25f, 0.8f, {0.92f, 0.88f, 0.78f}, 0.6f, false, false}, // SplashPuff
    {0.18f, 0.7f, 2.0f, {1.0f, 1.0f, 0.95f}, 0.85f, false, false},  // SplashFlash
    {0.75f, 0.2f, 0.06f, {0.88f, 0.96f, 1.0f}, 1.0f, false, false}, // SplashSpray
};
static_assert(sizeof splashLooks / sizeof splashLooks[0] == SplashKindCount,
              "one look for each kind of splash particle");

// The drawing's own particles: never part of the world, reached elsewhere only through
// splashPool(), so that the rules cannot touch it.
static SplashPool pool;

void resetSplashes() { pool = SplashPool{}; }

const SplashPool &splashPool() { return pool; }

// A small generator of the pool's own: the rules' generator is never touched by the drawing.
static float nextShare()
{
    pool.seed = pool.seed * 1103515245u + 12345u;
    return static_cast<float>((pool.seed >> 16) & 0x7FFFu) / 32768.0f;
}

// `ago`: how long before the world seen now it happened, as the world's own timers tell.
static void addParticle(SplashKind kind, float x, float y, float vx, float vy, float ago)
{
    for (SplashParticle &particle : pool.particles) {
        if (particle.active)
            continue;
        particle = SplashParticle{true, kind, x, y, vx, vy, pool.clock - static_cast<double>(ago)};
        return;
    }
}

// Particles thrown out from a point, each at its own angle and speed.
static void throwParticles(SplashKind kind, float x, float y, int count, float speed, float ago)
{
    for (int i = 0; i < count; ++i) {
        const double angle = FullTurn * (i + nextShare()) / count;
        const float fast = speed * (0.6f + 0.8f * nextShare());
        addParticle(kind, x, y, fast * static_cast<float>(std::cos(angle)),
                    fast * static_cast<float>(std::sin(angle)), ago);
    }
}

static void splashAt(float x, float y, float ago)
{
    addParticle(SplashRing, x, y, 0.0f, 0.0f, ago);
    throwParticles(SplashDrop, x, y, 10, 6.0f, ago);
}

// Game time between the last world seen and this one, from the water's phase.
static double secondsSinceLastSeen(const World &shown)
{
    if (!pool.seenOnce)
        return 0.0;
    float drift = shown.run.waterPhaseU - pool.lastWaterU;
    if (drift < 0.0f)
        drift += WaterWrap;
    return static_cast<double>(drift / WaterDriftU * TickSeconds);
}

static void noticeDive(const World &shown)
{
    const GameVariables &game = shown.game;
    const bool crocodileShown =
        pool.seenOnce && shown.run.gameState == StatePlaying && game.playerAlive;
    const float x = game.player.x - PlayerShiftX + DiveSplashOffsetX;
    const bool started = game.diving && (!pool.lastDiving || game.diveTimer < pool.lastDiveTimer);
    const bool surfaced = game.diving && pool.lastDiving && !started &&
                          pool.lastDiveTimer < UnderwaterSeconds &&
                          game.diveTimer >= UnderwaterSeconds;
    if (crocodileShown && started)
        splashAt(x, game.player.y, game.diveTimer);
    if (crocodileShown && surfaced)
        splashAt(x, game.player.y, game.diveTimer - UnderwaterSeconds);
    if (started)
        pool.nextBubbleAt = pool.clock - static_cast<double>(game.diveTimer) + BubbleEverySeconds;
    const bool under = game.diving && game.diveTimer < UnderwaterSeconds;
    while (crocodileShown && under && pool.clock >= pool.nextBubbleAt) {
        const float along = (nextShare() - 0.5f) * game.player.drawWidth * 0.8f;
        addParticle(SplashBubble, game.player.x - PlayerShiftX + along,
                    game.player.y + (nextShare() - 0.5f) * game.player.drawHeight, 0.0f, 0.0f,
                    static_cast<float>(pool.clock - pool.nextBubbleAt));
        pool.nextBubbleAt += BubbleEverySeconds;
    }
    pool.lastDiving = game.diving;
    pool.lastDiveTimer = game.diveTimer;
}

// A piranha snapped up: the bits, and the water the jaws threw up round them.
static void biteSplash(float x, float y, float ago)
{
    addParticle(SplashRing, x, y, 0.0f, 0.0f, ago);
    throwParticles(SplashSpray, x, y, 8, 8.0f, ago);
    throwParticles(SplashBit, x, y, 12, 7.0f, ago);
}

// A crash: a white flash, a spray of water thrown wide, the puff of the blow, and the score
// shaken, so that a hit is felt as much as it is seen.
static void hitSplash(float x, float y, float ago)
{
    addParticle(SplashFlash, x, y, 0.0f, 0.0f, ago);
    throwParticles(SplashSpray, x, y, 18, 11.0f, ago);
    throwParticles(SplashPuff, x, y, 6, 2.5f, ago);
    pool.lastHitAt = pool.clock - static_cast<double>(ago);
}

// An effect is new where its slot was free, or started again younger, since the last world.
static void noticeEffects(const World &shown)
{
    for (int i = 0; i < EffectSlots; ++i) {
        const Effect &effect = shown.run.effects[i];
        const bool fresh = effect.active && pool.seenOnce &&
                           (!pool.lastEffectActive[i] || effect.age < pool.lastEffectAge[i]);
        if (fresh && effect.kind == EffectPoints)
            biteSplash(effect.x, effect.y, effect.age);
        else if (fresh && effect.kind == EffectHit)
            hitSplash(effect.x, effect.y, effect.age);
        pool.lastEffectActive[i] = effect.active;
        pool.lastEffectAge[i] = effect.age;
    }
}

static void retireOldParticles()
{
    for (SplashParticle &particle : pool.particles)
        if (particle.active && pool.clock - particle.born >=
                                   static_cast<double>(splashLooks[particle.kind].lifeSeconds))
            particle.active = false;
}

void noticeSplashes(const World &shown)
{
    pool.clock += secondsSinceLastSeen(shown);
    retireOldParticles();
    noticeDive(shown);
    noticeEffects(shown);
    pool.lastWaterU = shown.run.waterPhaseU;
    pool.seenOnce = true;
}

// Where a particle is: thrown out and slowing down, carried by the river, a closed form of its
// age so that any frame can be drawn any number of times.
static void particlePlace(const SplashParticle &particle, float age, float &x, float &y)
{
    const float flown = (1.0f - std::exp(-DropsSlowing * age)) / DropsSlowing;
    x = particle.x + particle.vx * flown + RiverDrift * age;
    y = particle.y + particle.vy * flown;
}

static void drawCircle(float x, float y, float radius, bool outline)
{
    glBegin(outline ? GL_LINE_LOOP : GL_TRIANGLE_FAN);
    for (int i = 0; i < CircleSegments; ++i) {
        const double angle = FullTurn * i / CircleSegments;
        glVertex3f(x + radius * static_cast<float>(std::cos(angle)),
                   y + radius * static_cast<float>(std::sin(angle)), 0.0f);
    }
    glEnd();
}

static void drawParticle(const SplashParticle &particle, double clock)
{
    const SplashLook &look = splashLooks[particle.kind];
    const float age = static_cast<float>(clock - particle.born);
    const float share = std::clamp(age / look.lifeSeconds, 0.0f, 1.0f);
    float x = 0.0f, y = 0.0f;
    particlePlace(particle, age, x, y);
    glColor4f(look.colour.red, look.colour.green, look.colour.blue, look.opacity * (1.0f - share));
    drawCircle(x, y, lerp(look.startSize, look.endSize, share), look.ring);
}

constexpr float ShakeSeconds = 0.4f;
constexpr float ShakeWorldUnits = 0.18f; // the first swing's reach
constexpr float ShakeHertz = 14.0f;

// A damped swing, from its fullest at the hit to nothing at its end.
float scoreShakeX(const SplashPool &splashes)
{
    const float since = static_cast<float>(splashes.clock - splashes.lastHitAt);
    if (since < 0.0f || since >= ShakeSeconds)
        return 0.0f;
    const float left = 1.0f - since / ShakeSeconds;
    return ShakeWorldUnits * left * left *
           static_cast<float>(std::cos(FullTurn * ShakeHertz * static_cast<double>(since)));
}

void drawSplashes(const SplashPool &splashes, bool underWater)
{
    glEnable(GL_BLEND);
    glLineWidth(2.0f);
    for (const SplashParticle &particle : splashes.particles)
        if (particle.active && splashLooks[particle.kind].underWater == underWater)
            drawParticle(particle, splashes.clock);
    glLineWidth(1.0f);
    glDisable(GL_BLEND);
}
