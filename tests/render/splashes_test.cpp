// The drawing's splashes: what it sees change between worlds makes the same particles every
// time, they stop with the game, and drawing one world again adds nothing.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "render/render_support.h"

namespace {

constexpr uint32_t GameSeed = 20261217;
constexpr int GameTicks = 900; // 18 s: dives, and the first piranhas and obstacles met
constexpr int DiveEveryTicks = 150;

// What a run leaves: every particle's place and birth at every tick, and the last frame.
struct SplashRun {
    std::vector<SplashParticle> particles;
    std::vector<uint8_t> lastFrame;
    int ringsSeen = 0;
    int othersSeen = 0;
};

SplashRun playFixedGame()
{
    resetDrawingWorld();
    seedRandomGenerator(GameSeed);
    randomSource = nextRandom;
    world.run.gameState = StateTitle;
    pressKey(KeyReturn, 0u);
    SplashRun run;
    for (int t = 0; t < GameTicks; ++t) {
        if (t % DiveEveryTicks == 10)
            pressKey(KeyRightCtrl, 0u);
        world.run.upHeld = (t / 60) % 2 == 0; // up and down through the river
        world.run.downHeld = !world.run.upHeld;
        simulationTick();
        beginFrame();
        drawFrameAsTheLoop();
        for (const SplashParticle &particle : splashPool().particles) {
            if (!particle.active)
                continue;
            run.particles.push_back(particle);
            (particle.kind == SplashRing ? run.ringsSeen : run.othersSeen) += 1;
        }
    }
    run.lastFrame = readFrameRgb();
    return run;
}

bool sameParticle(const SplashParticle &a, const SplashParticle &b)
{
    return a.kind == b.kind && a.x == b.x && a.y == b.y && a.vx == b.vx && a.vy == b.vy &&
           a.born == b.born;
}

TEST_F(DrawingTest, AFixedSeedGameSplashesTheSameWayTwice)
{
    const SplashRun first = playFixedGame();
    const SplashRun second = playFixedGame();
    ASSERT_GT(first.ringsSeen, 0) << "no dive splashed";
    ASSERT_GT(first.othersSeen, 0);
    ASSERT_EQ(first.particles.size(), second.particles.size());
    for (size_t i = 0; i < first.particles.size(); ++i)
        ASSERT_TRUE(sameParticle(first.particles[i], second.particles[i])) << "particle " << i;
    EXPECT_TRUE(first.lastFrame == second.lastFrame);
}

// A frozen game, or the same world drawn again, neither ages nor adds a particle.
TEST_F(DrawingTest, SplashesStandStillWhileTheWorldDoes)
{
    drawFrameAsTheLoop();
    world.game.diving = true;
    world.game.diveTimer = TickSeconds;
    world.run.waterPhaseU += WaterDriftU;
    drawFrameAsTheLoop();
    const SplashPool once = splashPool();
    drawFrameAsTheLoop();
    drawFrameAsTheLoop();
    const SplashPool again = splashPool();
    EXPECT_EQ(once.clock, again.clock);
    EXPECT_EQ(std::memcmp(once.particles, again.particles, sizeof once.particles), 0);
    int active = 0;
    for (const SplashParticle &particle : again.particles)
        active += particle.active ? 1 : 0;
    EXPECT_GT(active, 0);
}

// Drawing only draws: a dive begun, drawn twice, leaves the splashes as they were, and a world
// whose rules moved on leaves the screen shown; the loop's own steps bring both up to date.
TEST_F(DrawingTest, DrawingChangesNeitherTheScreenNorTheSplashes)
{
    followRules();
    drawFrameAsTheLoop();
    world.game.diving = true;
    world.game.diveTimer = TickSeconds;
    world.run.waterPhaseU += WaterDriftU;
    const SplashPool before = splashPool();
    drawFrame();
    drawFrame();
    EXPECT_EQ(splashPool().clock, before.clock);
    EXPECT_EQ(std::memcmp(before.particles, splashPool().particles, sizeof before.particles), 0);
    noticeSplashes(world);
    EXPECT_NE(std::memcmp(before.particles, splashPool().particles, sizeof before.particles), 0)
        << "the dive's splash";

    const ScreenId playing = shell.screens.current;
    world.run.gameState = StateTitle; // as a tick that ended the game would leave it
    drawFrame();
    EXPECT_EQ(shell.screens.current, playing);
    followRules();
    EXPECT_EQ(shell.screens.current, ScreenTitle);
}

} // namespace
